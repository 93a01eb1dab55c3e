// The Export view of the route /export: notes out as Markdown, HTML or plain-text files, or as
// one archive with the full JSON backup.
import { createEffect, createMemo, createSignal, For, on, Show, type Component, type JSX } from "solid-js";
import FileText from "lucide-solid/icons/file-text";
import Code from "lucide-solid/icons/code";
import Type from "lucide-solid/icons/type";
import Archive from "lucide-solid/icons/archive";
import Download from "lucide-solid/icons/download";
import Check from "lucide-solid/icons/check";
import { useStore } from "../../core/store-context";
import { backupFileName, backupToJSON, exportAllData } from "../../core/backup";
import type { Note } from "../../core/records";
import { isDesktopMode } from "../../host/desktop-mode";
import { buildBackupArchive, buildExportArchive, buildExportFile, EXPORT_FORMATS, type ExportFile, type ExportFormat, type TagNamesOf } from "./export-files";
import { BETWEEN_FILES_MS, downloadFile, pause } from "./download";

const FORMAT_ICONS: Record<ExportFormat["id"], (props: { size: number }) => JSX.Element> = {
  markdown: FileText,
  html: Code,
  plaintext: Type,
  zip: Archive,
};

/** Rows drawn at first and added per "Show more": every note stays selectable and exported. */
const ROWS_PER_PAGE = 200;

/** A file the desktop window could not save, and why. */
interface FailedFile {
  name: string;
  reason: string;
}

/** The Export view. */
const Export: Component = () => {
  const store = useStore();
  const [notes, setNotes] = createSignal<Note[]>([]);
  const [selected, setSelected] = createSignal<ReadonlySet<string>>(new Set());
  const [format, setFormat] = createSignal<ExportFormat["id"]>("markdown");
  const [frontmatter, setFrontmatter] = createSignal(true);
  const [running, setRunning] = createSignal(false);
  const [handedOver, setHandedOver] = createSignal(0);
  const [shown, setShown] = createSignal(ROWS_PER_PAGE);
  const [tagNames, setTagNames] = createSignal<ReadonlyMap<string, string>>(new Map());
  const [failed, setFailed] = createSignal<FailedFile[]>([]);

  // Every note outside the Trash, newest first, read once when the store is ready.
  createEffect(
    on(store.ready, (ready) => {
      if (!ready) return;
      const provider = store.provider();
      Promise.all([provider.getNotes(), provider.getTags()])
        .then(([list, tags]) => {
          setTagNames(new Map(tags.map((t) => [t.id, t.name])));
          setNotes(list);
          setSelected(new Set(list.map((n) => n.id)));
        })
        .catch((failure: unknown) => console.error("Export failed:", failure));
    }),
  );

  const count = () => selected().size;
  const chosen = createMemo(() => notes().filter((n) => selected().has(n.id)));
  const toggle = (id: string) => {
    const next = new Set(selected());
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setSelected(next);
  };

  const exportNotes = async () => {
    const list = chosen();
    if (list.length === 0 || running()) return;
    setRunning(true);
    setHandedOver(0);
    setFailed([]);
    const withFrontmatter = frontmatter();
    const id = format();
    const names = tagNames();
    const tagsOf: TagNamesOf = (note) => note.tagIds.flatMap((tagId) => names.get(tagId) ?? []);
    let current = "";
    const save = (file: ExportFile) => {
      current = file.name;
      return downloadFile(file);
    };
    try {
      if (id === "zip") {
        const backup = backupToJSON(await exportAllData(store.provider()));
        await save(buildBackupArchive(list, withFrontmatter, backupFileName(), backup, new Date(), tagsOf));
        setHandedOver(list.length);
      } else if (list.length === 1) {
        await save(buildExportFile(list[0], id, withFrontmatter, tagsOf(list[0])));
        setHandedOver(1);
      } else if (!isDesktopMode) {
        // A browser drops some of many downloads started close together, and tells nobody.
        await save(buildExportArchive(list, id, withFrontmatter, tagsOf));
        setHandedOver(list.length);
      } else {
        // The desktop host confirms each save; a file it could not save is reported, the rest still go.
        for (const note of list) {
          const file = buildExportFile(note, id, withFrontmatter, tagsOf(note));
          try {
            await downloadFile(file);
          } catch (failure) {
            console.error("Export failed:", failure);
            setFailed((f) => [...f, { name: file.name, reason: failure instanceof Error ? failure.message : String(failure) }]);
          }
          setHandedOver((n) => n + 1);
          await pause(BETWEEN_FILES_MS);
        }
      }
    } catch (failure) {
      console.error("Export failed:", failure);
      if (current) setFailed([{ name: current, reason: failure instanceof Error ? failure.message : String(failure) }]);
    } finally {
      setRunning(false);
    }
  };

  const buttonText = () =>
    running() ? `Exporting... (${handedOver()}/${count()})` : `Export ${count()} note${count() === 1 ? "" : "s"}`;

  return (
    // The page scrolls on its own: the frame around it does not.
    <div class="h-full overflow-y-auto">
      <div class="mx-auto w-full max-w-2xl px-4 py-8" data-testid="export-view">
        <h1 class="text-2xl font-semibold">Export</h1>
        <p class="mt-1 text-sm text-qm-fg-secondary">Your data is yours. Export everything, any time.</p>

        <h2 class="mt-6 mb-2 text-xs font-semibold tracking-wide text-qm-fg-muted uppercase">Format</h2>
        <div class="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <For each={EXPORT_FORMATS}>
            {(f) => {
              const Icon = FORMAT_ICONS[f.id];
              return (
                <button
                  type="button"
                  data-testid={`export-format-${f.id}`}
                  aria-pressed={format() === f.id}
                  class="rounded-lg border p-4 text-left transition-colors"
                  classList={{
                    "border-qm-accent bg-qm-accent-subtle": format() === f.id,
                    "border-qm-border hover:bg-qm-bg-secondary": format() !== f.id,
                  }}
                  onClick={() => setFormat(f.id)}
                >
                  <span class="flex items-center gap-2 text-sm font-medium">
                    <span class="text-qm-accent">
                      <Icon size={16} />
                    </span>
                    {f.name}
                  </span>
                  <span class="mt-1 block text-xs text-qm-fg-secondary">{f.desc}</span>
                </button>
              );
            }}
          </For>
        </div>

        <Show when={format() !== "zip"}>
          <button
            type="button"
            role="checkbox"
            aria-checked={frontmatter()}
            data-testid="export-frontmatter"
            class="mt-4 flex items-center gap-2 text-sm"
            onClick={() => setFrontmatter(!frontmatter())}
          >
            <Box ticked={frontmatter()} />
            Include frontmatter (title, date)
          </button>
        </Show>

        <div class="mt-6 mb-2 flex flex-wrap items-center gap-2 text-xs">
          <span class="font-semibold tracking-wide text-qm-fg-muted uppercase" data-testid="export-count">
            Notes ({count()} of {notes().length} selected)
          </span>
          <button type="button" class="text-qm-accent hover:underline" onClick={() => setSelected(new Set(notes().map((n) => n.id)))}>
            Select all
          </button>
          <span class="text-qm-fg-muted">·</span>
          <button type="button" class="text-qm-accent hover:underline" onClick={() => setSelected(new Set<string>())}>
            None
          </button>
        </div>
        <div class="max-h-80 overflow-y-auto rounded-lg border border-qm-border" data-testid="export-list">
          <Show when={notes().length > 0} fallback={<p class="p-4 text-sm text-qm-fg-muted">No notes to export</p>}>
            <For each={notes().slice(0, shown())}>
              {(note) => (
                <button
                  type="button"
                  role="checkbox"
                  aria-checked={selected().has(note.id)}
                  class="flex w-full items-center gap-2 border-b border-qm-border-subtle px-3 py-2 text-left text-sm last:border-b-0 hover:bg-qm-bg-secondary"
                  onClick={() => toggle(note.id)}
                >
                  <Box ticked={selected().has(note.id)} />
                  <span class="min-w-0 flex-1 truncate">{note.title || "Untitled"}</span>
                  <span class="shrink-0 text-xs text-qm-fg-muted">{note.wordCount} words</span>
                </button>
              )}
            </For>
            <Show when={notes().length > shown()}>
              <div class="flex items-center justify-between px-3 py-2 text-xs text-qm-fg-muted">
                <span>
                  Showing {shown()} of {notes().length}
                </span>
                <button type="button" class="text-qm-accent hover:underline" onClick={() => setShown((n) => n + ROWS_PER_PAGE)}>
                  Show more
                </button>
              </div>
            </Show>
          </Show>
        </div>

        <button
          type="button"
          data-testid="export-button"
          disabled={running() || count() === 0}
          class="mt-4 flex items-center gap-2 rounded-md bg-qm-accent px-4 py-2 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:opacity-60"
          onClick={() => void exportNotes()}
        >
          <Download size={16} />
          {buttonText()}
        </button>
        <Show when={failed().length > 0}>
          <section role="alert" class="mt-3 rounded-lg border border-red-500 p-3 text-sm" data-testid="export-failed">
            <p class="font-medium text-qm-danger">
              {failed().length === 1 ? "A file was" : `${failed().length} files were`} not saved:
            </p>
            <ul class="mt-1 text-xs text-qm-fg-secondary">
              <For each={failed()}>
                {(f) => (
                  <li class="break-words">
                    · {f.name}: {f.reason}
                  </li>
                )}
              </For>
            </ul>
          </section>
        </Show>
      </div>
    </div>
  );
};

/** A ticked or empty box. */
function Box(props: { ticked: boolean }) {
  return (
    <span
      class="flex h-4 w-4 shrink-0 items-center justify-center rounded-sm border"
      classList={{ "border-qm-accent bg-qm-accent text-qm-on-accent": props.ticked, "border-qm-border": !props.ticked }}
    >
      <Show when={props.ticked}>
        <Check size={12} />
      </Show>
    </span>
  );
}

export default Export;
