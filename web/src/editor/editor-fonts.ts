/** The `editorFont` setting mapped to the font token the editors use; anything unknown reads as serif. */
export const EDITOR_FONTS: Readonly<Record<string, string>> = {
  serif: "var(--qm-font-serif)",
  sans: "var(--qm-font-sans)",
  mono: "var(--qm-font-mono)",
};

/** The four typography settings an editor takes from `AppSettings`. */
export interface EditorTypography {
  editorFont: string;
  fontSize: number;
  lineHeight: number;
  contentWidth: number;
}

/** Copies the typography settings into the container's `--editor-` properties. */
export function applyEditorSettings(container: HTMLElement, settings: EditorTypography): void {
  const font = Object.hasOwn(EDITOR_FONTS, settings.editorFont) ? EDITOR_FONTS[settings.editorFont] : EDITOR_FONTS.serif;
  container.style.setProperty("--editor-font", font);
  container.style.setProperty("--editor-font-size", `${settings.fontSize}px`);
  container.style.setProperty("--editor-line-height", String(settings.lineHeight));
  container.style.setProperty("--editor-content-width", `${settings.contentWidth}%`);
}
