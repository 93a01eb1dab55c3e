// The page a browser that refuses this site its storage gets instead of the application: no
// onboarding whose answers could not be kept, no views whose writes would be lost.
import { Show, type JSX } from "solid-js";
import { STORAGE_REFUSED_HELP, STORAGE_REFUSED_TITLE } from "../core/storage-access";
import { useStore } from "../core/store-context";

/** Renders `children` unless the store reports the browser's refusal; then only the message. */
export function StorageGate(props: { children?: JSX.Element }): JSX.Element {
  const { refused } = useStore();
  return (
    <Show when={!refused()} fallback={<StorageRefused />}>
      {props.children}
    </Show>
  );
}

function StorageRefused(): JSX.Element {
  return (
    <main class="flex min-h-screen items-center justify-center bg-qm-bg-primary p-6 text-qm-fg-primary">
      <div role="alert" class="max-w-md space-y-3">
        <h1 class="text-lg font-semibold">{STORAGE_REFUSED_TITLE}</h1>
        <p class="text-sm leading-relaxed text-qm-fg-secondary">{STORAGE_REFUSED_HELP}</p>
        <button
          type="button"
          class="rounded-md bg-qm-accent px-3 py-1.5 text-sm font-medium text-[var(--qm-on-accent)] hover:bg-qm-accent-hover"
          onClick={() => window.location.reload()}
        >
          Reload
        </button>
      </div>
    </main>
  );
}
