// A small library as a user builds one in their first weeks: 20 notes in
// nested folders (tagged, one with a table, two in the Trash, a journal entry),
// 15 tasks due in the past, today, soon and never, with tags and priorities, and
// 10 events around today, one of them weekly. Shared by the browser tests that
// need every view filled.

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

/**
 * Fills the store of a page opened with `devapi`. Resolves with the ids the tests name:
 * `{ folders: { name: id }, notes: { title: id }, tasks: { title: id } }`.
 */
export function seedLibrary(page) {
  return inStore(page, async (store) => {
    const now = new Date();
    const day = (offset, hour = 0, minute = 0) => new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset, hour, minute);
    const tags = {};
    for (const [name, color] of [
      ["work", "#fab005"],
      ["garden", "#40c057"],
      ["reading", "#be4bdb"],
      ["errands", "#fd7e14"],
      ["work/meetings", null],
    ]) {
      tags[name] = (await store.createTag(name, color)).id;
    }
    const folders = {};
    folders.Projects = (await store.createFolder("Projects")).id;
    folders.Garden = (await store.createFolder("Garden", folders.Projects)).id;
    folders.Reading = (await store.createFolder("Reading")).id;
    folders.Archive = (await store.createFolder("Archive")).id;
    const notes = {};
    const noteList = [
      ["Garden ideas", "# Garden ideas\n\nTomatoes along the **south** fence, basil between them.\n\n- [ ] order seeds\n- [x] measure the beds", "Garden", ["garden"]],
      ["Seed order", "| Seed | Count |\n| --- | --- |\n| Tomato | 12 |\n| Basil | 4 |\n", "Garden", ["garden", "errands"]],
      ["Compost notes", "Brown and green, about three to one.", "Garden", []],
      ["Quarterly plan", "## Goals\n\n1. Ship the export\n2. Hire a designer", "Projects", ["work"]],
      ["Standup notes", "Blocked on the review of [[Quarterly plan]].", "Projects", ["work", "work/meetings"]],
      ["Design review", "Colours, spacing, `code` samples.", "Projects", ["work"]],
      ["Books to read", "- The Name of the Rose\n- 吾輩は猫である", "Reading", ["reading"]],
      ["Reading log", "Finished chapter 4 <b>tonight</b>.", "Reading", ["reading"]],
      ["Old recipes", "Grandma's bread: flour, water, salt.", "Archive", []],
      ["Travel 2024", "Lisbon, Porto, the coast.", "Archive", []],
      ["Shopping list", "Milk, eggs, bread", null, ["errands"]],
      ["Meeting with Ben", "Lunch on Friday, talk about the garden.", null, ["work/meetings"]],
      ["Ideas", "A note app that keeps everything local.", null, []],
      ["Quotes", "> The obstacle is the way.", null, ["reading"]],
      ["Bike repair", "New chain, brake pads.", null, ["errands"]],
      ["Podcast list", "History, science, cooking.", null, []],
      ["Birthday gifts", "Mum: a scarf. Ben: a book.", null, []],
      ["Untitled", "", null, []],
    ];
    for (const [title, content, folder, tagNames] of noteList) {
      const note = await store.createNote({ title, content, format: "markdown", folderId: folder ? folders[folder] : null, tagIds: tagNames.map((n) => tags[n]) });
      notes[title] = note.id;
    }
    for (const title of ["Draft to discard", "Old meeting agenda"]) {
      const note = await store.createNote({ title, content: "No longer needed.", format: "markdown", folderId: folders.Archive, tagIds: [] });
      await store.updateNote(note.id, { archived: true });
      notes[title] = note.id;
    }
    const tasks = {};
    const taskList = [
      ["Pay rent", 4, day(0), ["errands"]],
      ["Water the tomatoes", 2, day(0), ["garden"]],
      ["Send the quarterly plan", 3, day(-2), ["work"]],
      ["Return library books", 2, day(-5), ["reading"]],
      ["Book the dentist", 1, day(1), []],
      ["Prepare standup", 2, day(2), ["work", "work/meetings"]],
      ["Buy compost", 2, day(4), ["garden", "errands"]],
      ["Read chapter 5", 1, day(9), ["reading"]],
      ["Call Mum", 3, null, []],
      ["Fix the bike", 2, null, ["errands"]],
      ["Plan the trip", 1, null, []],
      ["Write the design notes", 2, null, ["work"]],
      ["Clean the gutters", 1, day(20), []],
      ["Renew passport", 4, day(30), []],
      ["Sort the photos", 1, null, []],
    ];
    for (const [title, priority, dueDate, tagNames] of taskList) {
      const task = await store.createTask({ title, priority, dueDate, tagIds: tagNames.map((n) => tags[n]) });
      tasks[title] = task.id;
    }
    await store.updateTask(tasks["Sort the photos"], { completed: true });
    const events = [
      ["Standup", day(0, 9), day(0, 9, 15), { recurrence: "FREQ=WEEKLY;BYDAY=MO,WE,FR", tagIds: [tags.work] }],
      ["Lunch with Ben", day(0, 12, 30), day(0, 13, 30), { color: "#fab005" }],
      ["Dentist", day(1, 15), day(1, 16), {}],
      ["Garden centre", day(2, 10), day(2, 11, 30), { color: "#40c057", tagIds: [tags.garden] }],
      ["Book club", day(3, 19), day(3, 21), { color: "#be4bdb" }],
      ["Holiday", day(6), day(8), { allDay: true }],
      ["Design review", day(-1, 14), day(-1, 15), { color: "#228be6" }],
      ["Yoga", day(-3, 7), day(-3, 8), { color: "#fd7e14" }],
      ["Market", day(-6, 8), day(-6, 10), {}],
      ["Conference call", day(12, 16), day(12, 17), { color: "#e64980" }],
    ];
    for (const [title, startTime, endTime, extra] of events) await store.createEvent({ title, startTime, endTime, ...extra });
    return { folders, notes, tasks };
  });
}
