import { describe, expect, it, vi } from "vitest";
import { APP_VERSION } from "./version";
import { freshProviderEachTest, PROVIDERS } from "./__fixtures__/providers";
import { backupFileName, backupToJSON, exportAllData } from "./backup";
import type { DataProvider } from "./provider";
import { seedDefaultTags } from "./system-tags";

const NOW = new Date("2025-04-01T10:00:00.000Z");

describe.each(PROVIDERS)("exportAllData on $name", ({ make }) => {
  let p: DataProvider;
  freshProviderEachTest(make, NOW, (made) => (p = made));

  it("gives an empty file for an empty store", async () => {
    const file = await exportAllData(p);
    expect(file).toEqual({
      formatVersion: 1,
      schemaVersion: 10,
      appVersion: APP_VERSION,
      exportedAt: NOW.toISOString(),
      stores: { notes: [], tasks: [], tags: [], folders: [], links: [], noteTemplates: [], taskTemplates: [], workflowTemplates: [], events: [], _settings: [] },
      stats: { noteCount: 0, taskCount: 0, tagCount: 0, eventCount: 0 },
    });
    expect(Object.keys(file)).toEqual(["formatVersion", "schemaVersion", "appVersion", "exportedAt", "stores", "stats"]);
    expect(Object.keys(file.stores)).toEqual(["notes", "tasks", "tags", "folders", "links", "noteTemplates", "taskTemplates", "workflowTemplates", "events", "_settings"]);
    const text = backupToJSON(file);
    expect(text.split("\n").slice(0, 2)).toEqual(["{", '  "formatVersion": 1,']);
  });

  it("leaves out the Trash and the links from it, exports each link once, in order", async () => {
    vi.setSystemTime(new Date(NOW.getTime() + 1000));
    const kept = await p.createNote({ title: "kept" });
    vi.setSystemTime(new Date(NOW.getTime() + 2000));
    const newer = await p.createNote({ title: "newer" });
    const trashed = await p.createNote({ title: "trashed" });
    await p.updateNote(trashed.id, { archived: true });
    const parent = await p.createTask({ title: "parent" });
    const child = await p.createTask({ title: "child", parentId: parent.id });
    await p.updateTask(child.id, { completed: true });
    const fromTrash = await p.createLink({ sourceType: "note", sourceId: trashed.id, targetType: "note", targetId: kept.id, label: "kept" });
    const toTrash = await p.createLink({ sourceType: "note", sourceId: kept.id, targetType: "note", targetId: trashed.id, label: "trashed" });
    const wfLink = await p.createLink({ sourceType: "note", sourceId: newer.id, targetType: "task", targetId: parent.id, label: null });
    const taskLink = await p.createLink({ sourceType: "task", sourceId: child.id, targetType: "note", targetId: kept.id, label: null });
    await p.createEvent({ title: "weekly", startTime: new Date("2025-04-02T09:00:00Z"), endTime: new Date("2025-04-02T10:00:00Z"), recurrence: "FREQ=WEEKLY" });
    await seedDefaultTags(p);
    await p.createTag("plain");

    const file = await exportAllData(p);
    expect(file.stores.notes.map((n) => n.title)).toEqual(["newer", "kept"]);
    expect(file.stores.tasks.map((t) => t.title)).toEqual(["parent", "child"]);
    expect(file.stores.links.map((l) => l.id)).toEqual([wfLink.id, toTrash.id, taskLink.id]);
    expect(file.stores.links.map((l) => l.id)).not.toContain(fromTrash.id);
    expect(file.stores.events.map((e) => e.title)).toEqual(["weekly"]);
    expect(file.stats).toEqual({ noteCount: 2, taskCount: 2, tagCount: 2, eventCount: 1 });

    const parsed = JSON.parse(backupToJSON(file));
    const tags = parsed.stores.tags as Record<string, unknown>[];
    expect(tags.find((t) => t.name === "personal")!.system).toBe(true);
    expect("system" in tags.find((t) => t.name === "plain")!).toBe(false);
    expect(Object.keys(parsed.stores.notes[0])).toEqual(["id", "title", "content", "format", "folderId", "tagIds", "pinned", "archived", "wordCount", "dailyDate", "createdAt", "updatedAt"]);
    expect(parsed.stores.tasks[1].completedAt).toBe(new Date(NOW.getTime() + 2000).toISOString());
  });

  it("fails with the first failing read and builds nothing", async () => {
    vi.spyOn(p, "getFolders").mockRejectedValue(new Error("read failed"));
    await expect(exportAllData(p)).rejects.toThrow("read failed");
  });
});

describe("backupFileName", () => {
  it("uses the UTC date", () => {
    expect(backupFileName(new Date("2025-12-31T23:30:00.000Z"))).toBe("quillmoor-backup-2025-12-31.json");
  });
});
