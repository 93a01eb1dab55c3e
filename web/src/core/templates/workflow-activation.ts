// Turning a workflow template into its tags, task tree, note and links.
import type { DataProvider } from "../provider";
import type { TaskSpec, WorkflowTemplate } from "../records";
import { applyDateOffset } from "./date-offset";
import { resolveTemplatePlaceholders } from "./placeholders";
import { WORKFLOW_TAG_COLORS } from "./workflow-templates";
import { toDateKey } from "../ids";

/** What activating a workflow created: its note, every task in creation order, and the ids of the tags it uses. */
export interface WorkflowActivation {
  noteId: string;
  taskIds: string[];
  tagIds: string[];
}

/** The tag names of a task and its subtasks, depth first, in order (repeats kept). */
export function collectTaskTagNames(node: TaskSpec): string[] {
  return [...node.tagNames, ...node.subtasks.flatMap(collectTaskTagNames)];
}

/** Whether some task of the workflow is due before the date its offsets count from (a trip, an event). */
export function countsBackFromDate(workflow: WorkflowTemplate): boolean {
  const back = (node: TaskSpec): boolean => /^-\d/.test(node.dueDateOffset ?? "") || node.subtasks.some(back);
  return workflow.taskTemplate.tasks.some(back);
}

/**
 * Creates a workflow's records in order, each call awaited before the next: the tags it names
 * that the store lacks (with their workflow colour), the task tree depth first with due dates
 * offset from `base` (this moment unless given; the chosen date of a workflow that counts back)
 * but never before the start of today, the note titled after the workflow, and a link from the
 * note to each task. Nothing is undone when a call fails part-way; the failure reaches the caller.
 */
export async function activateWorkflowTemplate(
  provider: DataProvider,
  workflow: WorkflowTemplate,
  base: Date = new Date(),
  now: Date = new Date(),
): Promise<WorkflowActivation> {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  // A task that would already be overdue when it is made is due today instead.
  const dueFor = (offset: string) => {
    const due = applyDateOffset(base, offset);
    return due < today ? new Date(today.getTime()) : due;
  };

  const names: string[] = [];
  for (const name of [
    ...workflow.noteTemplate.tagNames,
    ...workflow.taskTemplate.tasks.flatMap(collectTaskTagNames),
  ]) {
    if (!names.includes(name)) names.push(name);
  }

  const tagIdByName = new Map<string, string>();
  for (const tag of await provider.getTags()) {
    if (!tagIdByName.has(tag.name)) tagIdByName.set(tag.name, tag.id);
  }
  for (const name of names) {
    if (tagIdByName.has(name)) continue;
    const color = Object.hasOwn(WORKFLOW_TAG_COLORS, name) ? WORKFLOW_TAG_COLORS[name] : null;
    const tag = await provider.createTag(name, color);
    tagIdByName.set(name, tag.id);
  }
  const idsOf = (tagNames: string[]) =>
    tagNames.flatMap((name) => {
      const id = tagIdByName.get(name);
      return id === undefined ? [] : [id];
    });

  const taskIds: string[] = [];
  const createTree = async (node: TaskSpec, parentId: string | null): Promise<void> => {
    const offset = node.dueDateOffset;
    const task = await provider.createTask({
      title: node.title,
      priority: node.priority,
      // Offsets count whole days: the due date is a day, kept wherever the profile is opened.
      dueDay: offset ? toDateKey(dueFor(offset)) : null,
      tagIds: idsOf(node.tagNames),
      parentId,
    });
    taskIds.push(task.id);
    for (const subtask of node.subtasks) await createTree(subtask, task.id);
  };
  for (const node of workflow.taskTemplate.tasks) await createTree(node, null);

  const note = await provider.createNote({
    title: workflow.name,
    content: resolveTemplatePlaceholders(workflow.noteTemplate.content, workflow.name),
    format: "markdown",
    folderId: null,
    tagIds: idsOf(workflow.noteTemplate.tagNames),
    dailyDate: null,
  });

  for (const taskId of taskIds) {
    await provider.createLink({ sourceType: "note", sourceId: note.id, targetType: "task", targetId: taskId, label: null });
  }

  return { noteId: note.id, taskIds, tagIds: idsOf(names) };
}
