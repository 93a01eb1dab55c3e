import { afterEach, describe, expect, it } from "vitest";
import { announceWrite, onOtherPageWrite, PAGE_ID, WRITE_CHANNEL, WRITE_ECHO_KEY, type StoreWriteMessage } from "./store-writes";

/** Another page's announcement, as its channel message and as its storage write. */
const fromOtherPage = (message: StoreWriteMessage) => ({
  channel: () => {
    const other = new BroadcastChannel(WRITE_CHANNEL);
    other.postMessage(message);
    other.close();
  },
  storage: () => window.dispatchEvent(new StorageEvent("storage", { key: WRITE_ECHO_KEY, newValue: JSON.stringify(message) })),
});

/** Lets a channel message arrive. */
const delivered = () => new Promise((resolve) => setTimeout(resolve, 20));

describe("onOtherPageWrite", () => {
  const stops: (() => void)[] = [];
  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    localStorage.clear();
  });
  const listen = (store: string) => {
    const heard: (string | undefined)[] = [];
    stops.push(onOtherPageWrite(store, (id) => heard.push(id)));
    return heard;
  };

  it.each([
    ["through the channel alone", ["channel"]],
    ["through local storage alone, as from a page that closed as it wrote", ["storage"]],
    ["both ways, once", ["channel", "storage"]],
    ["both ways in the other order, once", ["storage", "channel"]],
  ] as const)("hears another page's write %s", async (_name, ways) => {
    const heard = listen("notes");
    const write = fromOtherPage({ store: "notes", id: "n1", from: "other-page", seq: 7 });
    for (const way of ways) {
      write[way]();
      await delivered();
    }
    expect(heard).toEqual(["n1"]);
  });

  it("hears a later write after an earlier one, and nothing of other stores or of its own page", async () => {
    const heard = listen("notes");
    fromOtherPage({ store: "notes", id: "n1", from: "other-page", seq: 1 }).storage();
    fromOtherPage({ store: "notes", from: "other-page", seq: 2 }).storage();
    fromOtherPage({ store: "tasks", id: "t1", from: "other-page", seq: 3 }).storage();
    fromOtherPage({ store: "notes", id: "n2", from: PAGE_ID, seq: 4 }).storage();
    await delivered();
    expect(heard).toEqual(["n1", undefined]);
  });

  it("announces a write both ways, each time with a new mark", () => {
    announceWrite(null, "notes", "n1");
    const first = JSON.parse(localStorage.getItem(WRITE_ECHO_KEY)!) as StoreWriteMessage;
    announceWrite(null, "notes", "n1");
    const second = JSON.parse(localStorage.getItem(WRITE_ECHO_KEY)!) as StoreWriteMessage;
    expect(first).toMatchObject({ store: "notes", id: "n1", from: PAGE_ID });
    // A storage event comes only for a changed value.
    expect(second.seq).toBeGreaterThan(first.seq!);
  });
});
