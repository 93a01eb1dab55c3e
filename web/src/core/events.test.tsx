import { render } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, describe, expect, it } from "vitest";
import { onWindowEvent, QM_EVENTS, sendEvent, type QmEventName } from "./events";

// The overloads refuse what these cases send on purpose (a detail for any event, an unknown name).
const sendUnchecked = (name: string, detail?: unknown): void => void Reflect.apply(sendEvent, undefined, [name, detail]);
const seen: Event[] = [];
const record = (e: Event) => seen.push(e);
afterEach(() => {
  for (const name of Object.keys(QM_EVENTS)) window.removeEventListener(name, record);
  seen.length = 0;
});

describe("window events", () => {
  it("has the page's eight events and no others", () => {
    expect(Object.keys(QM_EVENTS).sort()).toEqual([
      "qm:backup-completed", "qm:focus-complete", "qm:focus-mode", "qm:new-note",
      "qm:quick-search", "qm:settings-changed", "qm:tags-changed", "qm:toggle-sidebar",
    ]);
  });

  it.each<[QmEventName, unknown, boolean]>([
    ["qm:toggle-sidebar", undefined, true],
    ["qm:new-note", undefined, true],
    ["qm:quick-search", undefined, true],
    ["qm:focus-complete", { durationSeconds: 1500, taskId: null }, true],
    ["qm:focus-mode", { active: true }, true],
    ["qm:settings-changed", { fontSize: 18 }, true],
    ["qm:tags-changed", undefined, true],
    ["qm:backup-completed", undefined, false],
  ])("%s is dispatched synchronously on the window with its detail", (name, detail, custom) => {
    window.addEventListener(name, record);
    sendUnchecked(name, detail);
    expect(seen).toHaveLength(1);
    expect(seen[0] instanceof CustomEvent).toBe(custom);
    expect(seen[0] instanceof CustomEvent ? seen[0].detail ?? undefined : undefined).toEqual(detail);
  });

  it("refuses a name outside the table", () => {
    expect(() => sendUnchecked("qm:nothing")).toThrow('Unknown window event "qm:nothing"');
  });

  it("delivers to a component's listener only while it is mounted", () => {
    const heard: unknown[] = [];
    const Listener = () => {
      onWindowEvent("qm:focus-mode", (detail) => heard.push(detail));
      return null;
    };
    const [shown, setShown] = createSignal(true);
    render(() => (
      <Show when={shown()}>
        <Listener />
      </Show>
    ));
    sendEvent("qm:focus-mode", { active: true });
    window.dispatchEvent(new CustomEvent("qm:focus-mode"));
    setShown(false);
    sendEvent("qm:focus-mode", { active: false });
    expect(heard).toEqual([{ active: true }, undefined]);
  });
});
