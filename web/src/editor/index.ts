// The Markdown editor kit: the factory and the extensions pages pass to it.
export { createEditor, loadDocument, isDocumentLoad, documentLoad, type EditorOptions } from "./create-editor";
export {
  toggleWrap,
  insertLink,
  toggleHeading,
  toggleList,
  toggleTask,
  toggleBlockquote,
  insertTable,
  isInTable,
  pickImageFile,
  markdownFormatKeymap,
} from "./format-commands";
export {
  TOOLBAR_ACTIONS,
  SELECTION_BAR_ACTIONS,
  isMacPlatform,
  shortcutText,
  toolbarTooltip,
  runFromToolbar,
  type ToolbarAction,
} from "./toolbar";
export { TOOLBAR_ICONS } from "./toolbar-icons";
export { selectionFormatBar } from "./selection-bar";
export {
  markdownStyling,
  markdownHighlightStyle,
  markdownEditorTheme,
  markdownBaseTheme,
} from "./markdown-styling";
export { blockLineDecorations, CodeBlockLangWidget } from "./block-lines";
export { highlightMarks } from "./highlight-marks";
export { livePreview, TaskCheckboxWidget } from "./live-preview";
export { autoLinks, findLinkUrl, AUTO_LINK_RE } from "./links";
export { wikiLinks, extractWikiLinks, WIKI_LINK_RE, WikiLinkWidget } from "./wiki-links";
export { EDITOR_FONTS, applyEditorSettings, type EditorTypography } from "./editor-fonts";
export { typewriterCompartment, typewriterScrolling } from "./typewriter";
export { insertImageFile, prepareImage, imagePasteDrop, imageAltText, MAX_IMAGE_BYTES, MAX_IMAGE_DIMENSION } from "./image-insert";
export { imagePreviews, ImagePreviewWidget, IMAGE_LINE_RE, parseImageSize } from "./image-previews";
export { smartTypography, typographyRules, bracketPairing, TYPOGRAPHY_RULES, inCode } from "./typography";
export { tableEditing, tableCellClick, tableActionHover } from "./tables";
export { tableKeymap, tableCursorGuard } from "./table-keymap";
export { tableDecorations, TableActionWidget } from "./table-decorations";
export { tableLayout, tableColumnWidths } from "./table-layout";
export { showTableActions } from "./table-popup";
export {
  isTableLine,
  isSeparatorLine,
  parseCells,
  isHeaderRow,
  tableBounds,
  columnAlignments,
} from "./table-model";
