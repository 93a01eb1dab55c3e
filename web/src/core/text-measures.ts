// Measures of a text shown to the user. Every word count of the page (the
// stored one, Today's, the note page's) comes from here, so they agree.

/** Words a minute the reading-time estimate assumes. */
const WORDS_PER_MINUTE = 200;

/** Whether a character code is white space, which ends a word. */
export function isWhiteSpace(code: number): boolean {
  return (
    (code >= 9 && code <= 13) ||
    code === 32 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/**
 * The number of non-empty pieces of the text split at runs of white space.
 * A plain loop: the page counts on every keystroke, and long notes must not
 * pay for an array of every word.
 */
export function countWords(text: string | null | undefined): number {
  if (!text) return 0;
  let words = 0;
  let inWord = false;
  for (let i = 0; i < text.length; i++) {
    const space = isWhiteSpace(text.charCodeAt(i));
    if (!space && !inWord) words++;
    inWord = !space;
  }
  return words;
}

/** Minutes to read n words: at least 1, rounded up. */
export function readingMinutes(words: number): number {
  return Math.max(1, Math.ceil(words / WORDS_PER_MINUTE));
}

