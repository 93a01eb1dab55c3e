// The built-in templates and workflows, their placeholders, seeding and activation.
export * from "./built-in-note-templates";
export * from "./workflow-templates";
export * from "./placeholders";
export * from "./seeding";
export * from "./daily-template";
export * from "./date-offset";
export * from "./workflow-activation";
