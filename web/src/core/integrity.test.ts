import { describe, expect, it } from "vitest";
import { MemoryProvider } from "./memory-provider";
import { checkIntegrity } from "./integrity";

async function store() {
  const p = new MemoryProvider();
  await p.init();
  return p;
}

describe("checkIntegrity", () => {
  it("finds nothing wrong in a store whose references all resolve", async () => {
    const p = await store();
    const folder = await p.createFolder("F");
    const tag = await p.createTag("t");
    const a = await p.createNote({ title: "A", folderId: folder.id, tagIds: [tag.id] });
    const b = await p.createNote({ title: "B", dailyDate: "2026-01-02" });
    const parent = await p.createTask({ title: "P" });
    await p.createTask({ title: "C", parentId: parent.id, tagIds: [tag.id] });
    await p.createLink({ sourceType: "note", sourceId: a.id, targetType: "note", targetId: b.id, label: "B" });
    const report = await checkIntegrity(p);
    expect(report.problems).toEqual([]);
    expect(report.counts).toMatchObject({ notes: 2, tasks: 2, tags: 1, folders: 1, links: 1 });
  });

  it("reports each dangling reference and a day with two journals", async () => {
    const p = await store();
    const note = await p.createNote({ title: "A", folderId: "0".repeat(21), tagIds: ["1".repeat(21)], dailyDate: "2026-01-02" });
    await p.createNote({ title: "B", dailyDate: "2026-01-02" });
    await p.createTask({ title: "C", parentId: "2".repeat(21) });
    await p.createFolder("Sub", "3".repeat(21));
    await p.createLink({ sourceType: "note", sourceId: note.id, targetType: "task", targetId: "4".repeat(21), label: null });
    const { problems } = await checkIntegrity(p);
    expect(problems.map((line) => line.replace(/^(\w+) \S+:/, "$1:"))).toEqual([
      `Note: tag ${"1".repeat(21)} is missing`,
      `Note: folder ${"0".repeat(21)} is missing`,
      "Journal: 2 notes",
      `Task: parent ${"2".repeat(21)} is missing`,
      `Folder: parent ${"3".repeat(21)} is missing`,
      `Link: task ${"4".repeat(21)} is missing`,
    ]);
  });
});
