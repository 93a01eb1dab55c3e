// One operation per key at a time: a second request for a key whose operation is
// still under way joins it instead of starting another (a double click on a check box).

/** Runs operations keyed by id, at most one per key at a time. */
export interface SingleFlight {
  /** Starts `operation` unless one for `key` is under way; resolves when the one under way ends. */
  run(key: string, operation: () => Promise<void>): Promise<void>;
  /** True while an operation for `key` is under way. */
  busy(key: string): boolean;
}

/** Creates an empty set of keyed operations. */
export function createSingleFlight(): SingleFlight {
  const running = new Map<string, Promise<void>>();
  return {
    run(key, operation) {
      const current = running.get(key);
      if (current) return current;
      const started = operation().finally(() => running.delete(key));
      running.set(key, started);
      return started;
    },
    busy: (key) => running.has(key),
  };
}

/**
 * True for the second and later clicks of a quick series (a double or triple click), which a
 * check box takes as the first click alone.
 */
export function isRepeatClick(event: MouseEvent): boolean {
  return event.detail > 1;
}
