// The text a new journal entry starts with.
import type { DataProvider } from "../provider";
import { pageLocale, resolveTemplatePlaceholders } from "./placeholders";

/**
 * The resolved text of the note template named `name` (first by sort order, of any category),
 * or of the first template when none has that name. `day` is the journal day whose date the
 * placeholders carry (today when absent). A store without any template gives a dated heading.
 */
export async function getDailyTemplateContent(
  provider: DataProvider,
  name: string,
  title = "",
  day?: Date,
): Promise<string> {
  const templates = await provider.getNoteTemplates();
  const template = templates.find((t) => t.name === name) ?? templates[0];
  if (template) return resolveTemplatePlaceholders(template.content, title, day);
  return `# ${(day ?? new Date()).toLocaleDateString(pageLocale())}\n\n`;
}
