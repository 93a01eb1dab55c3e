// The JSON backup of every note, task, tag, folder, link, template and event.
import type { DataProvider } from "./provider";
import { type CalendarEvent, type CrossLink, type Folder, type Note, type NoteTemplate, type Tag, type Task, type TaskTemplate, type WorkflowTemplate } from "./records";
import { APP_VERSION, CURRENT_SCHEMA_VERSION } from "./version";

/** The version of the backup file's own layout. */
export const BACKUP_FORMAT_VERSION = 1;

/** The backup file, fields in the order they are written. */
export interface BackupFile {
  formatVersion: number;
  schemaVersion: number;
  appVersion: string;
  exportedAt: string;
  stores: {
    notes: Note[];
    tasks: Task[];
    tags: Tag[];
    folders: Folder[];
    links: CrossLink[];
    noteTemplates: NoteTemplate[];
    taskTemplates: TaskTemplate[];
    workflowTemplates: WorkflowTemplate[];
    events: CalendarEvent[];
    _settings: never[];
  };
  stats: { noteCount: number; taskCount: number; tagCount: number; eventCount: number };
}

/**
 * Collects the backup: notes outside the Trash, every task, tag, folder,
 * template and event, and the links that start from an exported note or task.
 */
export async function exportAllData(provider: DataProvider): Promise<BackupFile> {
  const [notes, tasks, tags, folders, events] = await Promise.all([
    provider.getNotes(),
    provider.getTasks(),
    provider.getTags(),
    provider.getFolders(),
    provider.getEvents(),
  ]);
  const [noteTemplates, taskTemplates, workflowTemplates] = await Promise.all([
    provider.getNoteTemplates(),
    provider.getTaskTemplates(),
    provider.getWorkflowTemplates(),
  ]);
  const links: CrossLink[] = [];
  const seen = new Set<string>();
  const sources: [string, string][] = [...notes.map((n): [string, string] => ["note", n.id]), ...tasks.map((t): [string, string] => ["task", t.id])];
  for (const [type, id] of sources) {
    for (const link of await provider.getLinks(type, id)) {
      if (seen.has(link.id)) continue;
      seen.add(link.id);
      links.push(link);
    }
  }
  return {
    formatVersion: BACKUP_FORMAT_VERSION,
    schemaVersion: CURRENT_SCHEMA_VERSION,
    appVersion: APP_VERSION,
    exportedAt: new Date().toISOString(),
    stores: { notes, tasks, tags, folders, links, noteTemplates, taskTemplates, workflowTemplates, events, _settings: [] },
    stats: { noteCount: notes.length, taskCount: tasks.length, tagCount: tags.length, eventCount: events.length },
  };
}

/** The backup as JSON text indented by two spaces; dates as ISO UTC text. */
export function backupToJSON(backup: BackupFile): string {
  return JSON.stringify(backup, null, 2);
}

/** The download name of a backup made at `at`: quillmoor-backup-YYYY-MM-DD.json (UTC date). */
export function backupFileName(at: Date = new Date()): string {
  return `quillmoor-backup-${at.toISOString().slice(0, 10)}.json`;
}
