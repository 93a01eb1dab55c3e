// An in-memory mirror of one IndexedDB store. Reading a whole store out of
// IndexedDB costs far more than filtering it (hundreds of milliseconds for a
// few thousand notes in Chromium), so the lists and the search read the
// mirror. It is filled on first use, updated only after a write has
// committed, and dropped whenever another page says it wrote to the store.

/** The mirror of one store, in ascending key order like the store itself. */
export class StoreCache<T extends { id: string }> {
  private records: Map<string, T> | null = null;
  private order: T[] | null = null;
  /** Bumped by every committed write, so a fill that raced one is not kept. */
  private epoch = 0;
  /** The fill under way, shared by every caller that asks before it ends and after no write. */
  private filling: { epoch: number; records: Promise<T[]>; join: (signal: AbortSignal | undefined) => void } | null = null;

  /** True once filled (until dropped). */
  get filled(): boolean {
    return this.records !== null;
  }

  /**
   * Every record in ascending id order, filling the mirror first when needed.
   * Callers that ask while a fill is under way wait for that one read; after a
   * write it may have missed, the next caller starts a fresh one. A caller that
   * gives `signal` may stop wanting it: once every caller of a fill has, the
   * signal `load` was given aborts (and `load` should stop, rejecting).
   */
  async all(load: (unwanted: AbortSignal) => Promise<T[]>, signal?: AbortSignal): Promise<T[]> {
    signal?.throwIfAborted();
    if (this.records) return this.ordered();
    if (this.filling && this.filling.epoch === this.epoch) {
      this.filling.join(signal);
      // A fill given up just before this caller came is started again for it.
      return this.filling.records.catch((error: unknown) => {
        if (!signal?.aborted && error instanceof DOMException && error.name === "AbortError") return this.all(load, signal);
        throw error;
      });
    }
    const started = this.epoch;
    const unwanted = new AbortController();
    const waiters: (AbortSignal | undefined)[] = [];
    const join = (waiter: AbortSignal | undefined) => {
      waiters.push(waiter);
      waiter?.addEventListener("abort", () => {
        if (waiters.every((s) => s?.aborted)) unwanted.abort(new DOMException("Nobody waits for this read any more.", "AbortError"));
      });
    };
    join(signal);
    const records = load(unwanted.signal).then((loaded) => {
      if (this.epoch === started && !this.records) {
        this.records = new Map(loaded.map((r) => [r.id, r]));
        this.order = loaded;
      }
      return loaded;
    });
    const filling = { epoch: started, records, join };
    this.filling = filling;
    const clear = () => {
      if (this.filling === filling) this.filling = null;
    };
    records.then(clear, clear);
    return records;
  }

  private ordered(): T[] {
    if (!this.order) {
      this.order = [...this.records!.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    }
    return this.order;
  }

  /** Records a committed put. */
  put(record: T): void {
    this.epoch++;
    if (!this.records) return;
    const existed = this.records.has(record.id);
    this.records.set(record.id, record);
    if (existed && this.order) {
      const i = this.order.findIndex((r) => r.id === record.id);
      if (i >= 0) this.order[i] = record;
    } else this.order = null;
  }

  /** Records a committed delete. */
  delete(id: string): void {
    this.epoch++;
    if (this.records?.delete(id)) this.order = null;
  }

  /** Forgets everything; the next read fills the mirror again. */
  drop(): void {
    this.epoch++;
    this.records = null;
    this.order = null;
    this.filling = null;
  }
}
