import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import { BUILT_IN_WORKFLOW_TEMPLATES } from "../../core/templates/workflow-templates";
import { applyTemplateChoice } from "./apply-template-choice";

describe("applyTemplateChoice", () => {
  const tagsChanged = vi.fn();
  window.addEventListener("qm:tags-changed", tagsChanged);
  afterEach(() => tagsChanged.mockClear());

  it("tells the page about the tags a workflow created", async () => {
    const provider = new MemoryProvider();
    await provider.init();
    const template = { ...structuredClone(BUILT_IN_WORKFLOW_TEMPLATES[0]), id: "w1", createdAt: new Date() };
    await applyTemplateChoice(provider, { kind: "workflow", template });
    expect((await provider.getTags()).length).toBeGreaterThan(0);
    expect(tagsChanged).toHaveBeenCalledTimes(1);
  });

  it("a blank note changes no tags and says nothing", async () => {
    const provider = new MemoryProvider();
    await provider.init();
    await applyTemplateChoice(provider, { kind: "blank" });
    expect(tagsChanged).not.toHaveBeenCalled();
  });
});
