// The Import view of the route /import: choose a source, set two options, pick files or a
// folder, and see what came in.
import { createSignal, For, onCleanup, Show, type Component, type JSX } from "solid-js";
import { useNavigate } from "@solidjs/router";
import FileText from "lucide-solid/icons/file-text";
import PenTool from "lucide-solid/icons/pen-tool";
import Gem from "lucide-solid/icons/gem";
import Apple from "lucide-solid/icons/apple";
import { useStore } from "../../core/store-context";
import { sendEvent } from "../../core/events";
import { clearFolderPickEnd, folderPickStatus, releasePickedFolder, watchFolderPicks } from "../../host/folder-pick";
import { IMPORT_SOURCES, parseImport, type ImportSource } from "./formats/parsers";
import type { ImportResult } from "./formats/import-types";
import { ImportStoreError, storeImport, type ImportCounts } from "./run-import";
import { throttleProgress } from "./progress";
import { deliverPick, pickContext, pickWaiting, startPick, takePicks, type PickContext } from "./pick-session";
import { leftOutLines, nothingToImport } from "./pick-lines";

const SOURCE_ICONS: Record<ImportSource["id"], (props: { size: number }) => JSX.Element> = {
  markdown: FileText,
  bear: PenTool,
  obsidian: Gem,
  "apple-notes": Apple,
};

/** What stopped a run, shown in place of the result. */
interface StoppedRun {
  created: ImportCounts;
  notCreated: number;
  message: string;
}

/** The Import view. */
const Import: Component = () => {
  const store = useStore();
  const navigate = useNavigate();
  const [sourceId, setSourceId] = createSignal<ImportSource["id"] | null>(null);
  const [extractTags, setExtractTags] = createSignal(true);
  const [preserveFolders, setPreserveFolders] = createSignal(true);
  const [running, setRunning] = createSignal(false);
  const [progress, setProgress] = createSignal<{ done: number; total: number } | null>(null);
  const [result, setResult] = createSignal<ImportResult | null>(null);
  const [stopped, setStopped] = createSignal<StoppedRun | null>(null);
  // Where the desktop host's folder pick stands: copying, refused, or copied with what it left out.
  const [hostPick, setHostPick] = createSignal(folderPickStatus());
  let input: HTMLInputElement | undefined;
  onCleanup(watchFolderPicks(setHostPick));
  const copying = () => hostPick().copying;
  const refusedPick = () => {
    const ended = hostPick().ended;
    return ended?.kind === "refused" ? ended.reason : null;
  };
  const copiedFolder = () => {
    const ended = hostPick().ended;
    return ended?.kind === "copied" ? ended.folder : null;
  };
  const nothingPicked = () => {
    const folder = copiedFolder();
    return folder && folder.copied === 0 && !running() && !result() ? nothingToImport(folder) : null;
  };
  // A pick still running (or its files waiting) when the view is shown again: its source and options.
  const shownDuringPick = folderPickStatus().copying !== null || pickWaiting();
  const resumed = shownDuringPick ? pickContext() : null;
  if (resumed) {
    setSourceId(resumed.sourceId);
    setExtractTags(resumed.extractTags);
    setPreserveFolders(resumed.preserveFolders);
  }

  const source = () => IMPORT_SOURCES.find((s) => s.id === sourceId()) ?? null;

  const choose = (id: ImportSource["id"]) => {
    setSourceId(id);
    setResult(null);
    setStopped(null);
    clearFolderPickEnd();
  };

  const openPicker = () => {
    const chosen = source();
    if (!chosen || !input || running() || copying() !== null) return;
    clearFolderPickEnd();
    startPick({ sourceId: chosen.id, extractTags: extractTags(), preserveFolders: preserveFolders() });
    input.accept = chosen.accept;
    input.webkitdirectory = chosen.directory;
    input.multiple = true;
    input.click();
  };

  // The pick's files, with what the pick was started with (this view, or one shown before it).
  const run = async (files: File[], started: PickContext) => {
    const chosen = IMPORT_SOURCES.find((s) => s.id === started.sourceId);
    if (!chosen || files.length === 0) return;
    setSourceId(chosen.id);
    setRunning(true);
    setStopped(null);
    try {
      const parsed = await parseImport(chosen.id, files, {
        extractTags: started.extractTags,
        // Redrawn a few times a second, not once for each of thousands of files.
        onProgress: throttleProgress((done, total) => setProgress({ done, total })),
      });
      const counts = await storeImport(store.provider(), parsed, {
        extractTags: started.extractTags,
        preserveFolders: started.preserveFolders,
      });
      if (counts.tags > 0) sendEvent("qm:tags-changed");
      setResult(parsed);
    } catch (failure) {
      console.error("Import failed:", failure);
      if (failure instanceof ImportStoreError) {
        if (failure.created.tags > 0) sendEvent("qm:tags-changed");
        setStopped({ created: failure.created, notCreated: failure.notCreated, message: describe(failure.failure) });
      } else {
        setStopped({ created: { tags: 0, folders: 0, notes: 0 }, notCreated: 0, message: describe(failure) });
      }
    } finally {
      setRunning(false);
      setProgress(null);
      if (input) input.value = "";
      // The files are read by now: the host's copy of a picked folder can go.
      if (chosen.directory) releasePickedFolder();
    }
  };

  onCleanup(takePicks((files, started) => void run(files, started)));

  const importMore = () => {
    setResult(null);
    clearFolderPickEnd();
    setSourceId(null);
  };

  return (
    // The page scrolls on its own: the frame around it does not.
    <div class="h-full overflow-y-auto">
      <div class="mx-auto w-full max-w-2xl px-4 py-8" data-testid="import-view">
        <h1 class="text-2xl font-semibold">Import</h1>
        <p class="mt-1 text-sm text-qm-fg-secondary">Bring your notes from another app into quillmoor.</p>

        <input
          ref={input}
          type="file"
          class="hidden"
          data-testid="import-input"
          // Handed on, not run here: the files of a long copy may arrive once this view is gone.
          onChange={(e) => deliverPick([...(e.currentTarget.files ?? [])])}
        />

        <Show
          when={result()}
          fallback={
            <>
              <div class="mt-6 grid grid-cols-1 gap-3 sm:grid-cols-2">
                <For each={IMPORT_SOURCES}>
                  {(s) => {
                    const Icon = SOURCE_ICONS[s.id];
                    return (
                      <button
                        type="button"
                        data-testid={`import-source-${s.id}`}
                        aria-pressed={sourceId() === s.id}
                        class="flex items-start gap-3 rounded-lg border p-4 text-left transition-colors"
                        classList={{
                          "border-qm-accent bg-qm-bg-tertiary": sourceId() === s.id,
                          "border-qm-border hover:bg-qm-bg-secondary": sourceId() !== s.id,
                        }}
                        onClick={() => choose(s.id)}
                      >
                        <span class="mt-0.5 text-qm-accent">
                          <Icon size={20} />
                        </span>
                        <span>
                          <span class="block text-sm font-medium">{s.name}</span>
                          <span class="mt-0.5 block text-xs text-qm-fg-secondary">{s.desc}</span>
                        </span>
                      </button>
                    );
                  }}
                </For>
              </div>

              <Show when={source()}>
                {(chosen) => (
                  <div class="mt-6 flex flex-col gap-3">
                    <label class="flex items-center gap-2 text-sm">
                      <input type="checkbox" checked={extractTags()} onChange={(e) => setExtractTags(e.currentTarget.checked)} />
                      Extract #tags from content
                    </label>
                    <label class="flex items-center gap-2 text-sm">
                      <input type="checkbox" checked={preserveFolders()} onChange={(e) => setPreserveFolders(e.currentTarget.checked)} />
                      Recreate folder structure
                    </label>
                    <div>
                      <button
                        type="button"
                        data-testid="import-pick"
                        disabled={running() || copying() !== null}
                        class="rounded-md bg-qm-accent px-4 py-2 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:opacity-60"
                        onClick={openPicker}
                      >
                        {copying() !== null
                          ? `Copying the folder… ${copying()} files`
                          : running()
                            ? importingText(progress())
                            : `Select ${chosen().directory ? "Folder" : "Files"}`}
                      </button>
                    </div>
                  </div>
                )}
              </Show>

              <Show when={copying() !== null && hostPick().busy}>
                {(busy) => (
                  <p role="status" class="mt-3 text-sm text-qm-fg-secondary" data-testid="import-busy">
                    {busy()}
                  </p>
                )}
              </Show>

              <Show when={nothingPicked()}>
                {(line) => (
                  <p role="status" class="mt-6 rounded-lg border border-qm-border p-4 text-sm" data-testid="import-nothing">
                    {line()}
                  </p>
                )}
              </Show>

              <Show when={refusedPick()}>
                {(reason) => (
                  <section role="alert" class="mt-6 rounded-lg border border-red-500 p-4 text-sm" data-testid="import-refused">
                    <h2 class="font-semibold text-qm-danger">Folder not imported</h2>
                    <p class="mt-1 text-qm-fg-secondary">{reason()}</p>
                  </section>
                )}
              </Show>

              <Show when={stopped()}>{(s) => <StoppedPanel stopped={s()} />}</Show>
            </>
          }
        >
          {(done) => (
            <section class="mt-6 rounded-lg border border-qm-border bg-qm-bg-secondary p-5" data-testid="import-result">
              <h2 class="text-lg font-semibold">Import Complete</h2>
              <p class="mt-2 text-sm">✓ {done().notes.length} notes imported</p>
              <Show when={done().skippedFiles > 0}>
                <p class="mt-1 text-sm text-qm-fg-secondary">⏭ {done().skippedFiles} files skipped (unsupported format)</p>
              </Show>
              <For each={copiedFolder() ? leftOutLines(copiedFolder()!) : []}>
                {(line) => (
                  <div data-testid={line.id}>
                    <p class="mt-1 text-sm text-qm-fg-secondary">{line.heading}</p>
                    <Show when={line.items.length > 0}>
                      <ul class="mt-1 text-xs text-qm-fg-secondary">
                        <For each={line.items}>{(item) => <li class="break-all">· {item}</li>}</For>
                      </ul>
                    </Show>
                  </div>
                )}
              </For>
              <Show when={done().errors.length > 0}>
                <p class="mt-1 text-sm text-qm-danger">⚠ {done().errors.length} errors</p>
                <ul class="mt-1 text-xs text-qm-fg-secondary">
                  <For each={done().errors}>{(e) => <li>· {e.file}: {e.error}</li>}</For>
                </ul>
              </Show>
              <Show when={done().imageProblems.length > 0}>
                <p class="mt-1 text-sm text-qm-fg-secondary" data-testid="import-image-problems">
                  ⚠ {done().imageProblems.length} {done().imageProblems.length === 1 ? "image" : "images"} kept as links
                </p>
                <ul class="mt-1 text-xs text-qm-fg-secondary">
                  <For each={done().imageProblems}>
                    {(p) => (
                      <li class="break-words">
                        · {p.file}: {p.image} ({p.reason})
                      </li>
                    )}
                  </For>
                </ul>
              </Show>
              <div class="mt-4 flex gap-2">
                <button
                  type="button"
                  class="rounded-md bg-qm-accent px-4 py-2 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover"
                  onClick={() => navigate("/notes")}
                >
                  View Notes →
                </button>
                <button
                  type="button"
                  class="rounded-md border border-qm-border px-4 py-2 text-sm hover:bg-qm-bg-tertiary"
                  onClick={importMore}
                >
                  Import More
                </button>
              </div>
            </section>
          )}
        </Show>
      </div>
    </div>
  );
};

/** What a run that a storage failure stopped had created, and what it had not. */
function StoppedPanel(props: { stopped: StoppedRun }) {
  const c = () => props.stopped.created;
  return (
    <section role="alert" class="mt-6 rounded-lg border border-red-500 p-4 text-sm" data-testid="import-failed">
      <h2 class="font-semibold text-qm-danger">Import failed</h2>
      <p class="mt-1 text-qm-fg-secondary">{props.stopped.message}</p>
      <p class="mt-2">
        Created before the failure: {c().tags} tags, {c().folders} folders, {c().notes} notes.
      </p>
      <Show when={props.stopped.notCreated > 0}>
        <p class="mt-1">Not imported: {props.stopped.notCreated} notes.</p>
      </Show>
    </section>
  );
}

/** The pick button's text while a run reads its files. */
function importingText(progress: { done: number; total: number } | null): string {
  return progress && progress.total > 0 ? `Importing… ${progress.done} of ${progress.total} files` : "Importing...";
}

function describe(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export default Import;
