// 16 by 16 line drawings stroked in the current text colour.
const svg = (body: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`;

/** SVG markup of the format bar's and selection bar's icons, by key. */
export const TOOLBAR_ICONS = {
  bold: svg('<path d="M4.5 2.75h4.25a2.6 2.6 0 0 1 0 5.25H4.5z"/><path d="M4.5 8h5a2.63 2.63 0 0 1 0 5.25h-5z"/>'),
  italic: svg('<path d="M9.5 2.75 6.5 13.25"/><path d="M7 2.75h5"/><path d="M4 13.25h5"/>'),
  strikethrough: svg('<path d="M11.25 4.25A3 2.25 0 0 0 8 2.75c-1.8 0-3.25.9-3.25 2.25 0 1.1.9 1.8 2.25 2.2"/><path d="M4.75 11.5A3.2 2.25 0 0 0 8 13.25c1.8 0 3.25-.95 3.25-2.4 0-.7-.3-1.3-.9-1.75"/><path d="M2.5 8h11"/>'),
  code: svg('<path d="M5.5 4.25 2 8l3.5 3.75"/><path d="M10.5 4.25 14 8l-3.5 3.75"/>'),
  highlight: svg('<path d="m9.75 2.5 3.75 3.75-5.5 5.5H4.25V8z"/><path d="M2.5 14h11"/>'),
  link: svg('<path d="M6.75 9.25a2.75 2.75 0 0 0 3.9 0l2.1-2.1a2.75 2.75 0 0 0-3.9-3.9l-.85.85"/><path d="M9.25 6.75a2.75 2.75 0 0 0-3.9 0l-2.1 2.1a2.75 2.75 0 0 0 3.9 3.9l.85-.85"/>'),
  bulletList: svg('<circle cx="3" cy="4" r=".6"/><circle cx="3" cy="8" r=".6"/><circle cx="3" cy="12" r=".6"/><path d="M6 4h7.5M6 8h7.5M6 12h7.5"/>'),
  orderedList: svg('<path d="M2.5 2.75h1v3"/><path d="M2.25 7.25h1.5l-1.5 2h1.5"/><path d="M2.25 11h1.5v3h-1.5M2.5 12.5h1.25"/><path d="M6.5 4h7M6.5 8.25h7M6.5 12.5h7"/>'),
  blockquote: svg('<path d="M3 3v10" stroke-width="2.5"/><path d="M6.5 4.5h7M6.5 8h5.5M6.5 11.5h4"/>'),
  task: svg('<rect x="2.5" y="2.5" width="11" height="11" rx="2.5"/><path d="m5.5 8.25 1.75 1.75 3.25-3.75"/>'),
  table: svg('<rect x="2" y="2.5" width="12" height="11" rx="2"/><path d="M2 6.5h12M6 6.5v7M10 6.5v7"/>'),
  image: svg('<rect x="2" y="2.5" width="12" height="11" rx="2"/><circle cx="5.75" cy="6" r="1.1"/><path d="m2.5 12 3.75-3.75 2.25 2.25 1.75-1.75 3.25 3.25"/>'),
} as const;

/** A key of `TOOLBAR_ICONS`. */
export type ToolbarIconKey = keyof typeof TOOLBAR_ICONS;

/** The same drawing resized for the selection bar. */
export function iconAtSize(key: ToolbarIconKey, size: number): string {
  return TOOLBAR_ICONS[key].replace('width="16" height="16"', `width="${size}" height="${size}"`);
}
