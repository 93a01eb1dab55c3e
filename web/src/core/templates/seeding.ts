// Putting the built-in templates into a store, once per store however many
// callers ask at the same time.
import type { DataProvider } from "../provider";
import type { NoteTemplate, WorkflowTemplate } from "../records";
import { ALL_BUILT_IN_TEMPLATES } from "./built-in-note-templates";
import { BUILT_IN_WORKFLOW_TEMPLATES } from "./workflow-templates";

// Today and the new-from-template dialog may seed at the same moment; both
// then wait for the one seeding in flight instead of each creating the
// missing built-ins.
const noteSeedings = new WeakMap<DataProvider, Promise<NoteTemplate[]>>();
const workflowSeedings = new WeakMap<DataProvider, Promise<WorkflowTemplate[]>>();

function once<T>(running: WeakMap<DataProvider, Promise<T>>, provider: DataProvider, seed: () => Promise<T>): Promise<T> {
  const inFlight = running.get(provider);
  if (inFlight) return inFlight;
  const seeding = seed().finally(() => running.delete(provider));
  running.set(provider, seeding);
  return seeding;
}

/**
 * Creates the built-in note templates the store lacks, brings the text of stored built-ins up to
 * date (nothing else of them), and gives every note template by sort order. Templates that are
 * not built-in are never touched, even under a built-in's name.
 */
export function seedBuiltInTemplates(provider: DataProvider): Promise<NoteTemplate[]> {
  return once(noteSeedings, provider, async () => {
    const stored = new Map<string, NoteTemplate>();
    for (const template of await provider.getNoteTemplates()) {
      if (template.builtIn === true) stored.set(template.name, template);
    }
    for (const builtIn of ALL_BUILT_IN_TEMPLATES) {
      const existing = stored.get(builtIn.name);
      if (!existing) {
        await provider.createNoteTemplate({ ...builtIn, tagNames: [...builtIn.tagNames] });
      } else if (existing.content !== builtIn.content) {
        await provider.updateNoteTemplate(existing.id, { content: builtIn.content });
      }
    }
    return provider.getNoteTemplates();
  });
}

/** Creates the built-in workflows the store lacks (stored ones are never changed) and gives every workflow by sort order. */
export function seedBuiltInWorkflowTemplates(provider: DataProvider): Promise<WorkflowTemplate[]> {
  return once(workflowSeedings, provider, async () => {
    const names = new Set<string>();
    for (const workflow of await provider.getWorkflowTemplates()) {
      if (workflow.builtIn === true) names.add(workflow.name);
    }
    for (const builtIn of BUILT_IN_WORKFLOW_TEMPLATES) {
      if (!names.has(builtIn.name)) await provider.createWorkflowTemplate(structuredClone(builtIn));
    }
    return provider.getWorkflowTemplates();
  });
}
