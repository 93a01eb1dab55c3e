// The product's mark: one path in a 160 by 160 view box. The host page's
// icon and the app icons are drawn from the same path.

/** View box of the mark. */
export const MARK_VIEW_BOX = "0 0 160 160";

/** The quill of the product's mark, filled with the accent colour where it is drawn. */
export const MARK_PATH =
  "M134 18C94 22 60 44 44 78c-7 15-10 30-10 44l-12 22h10l10-18c14 1 28-3 40-12-9 0-16-2-21-6 14-1 27-6 38-15-9-1-15-4-19-8 15-3 28-11 37-23 9-13 15-28 17-44z";
