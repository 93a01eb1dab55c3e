// Helpers for writing the built-in texts line by line.

/** Joins lines into a template text; every line, the last included, ends with a line end. */
export function lines(...textLines: string[]): string {
  return textLines.map((line) => `${line}\n`).join("");
}

/** `count` copies of one line, for spreading into `lines`. */
export function repeat(line: string, count: number): string[] {
  return Array.from({ length: count }, () => line);
}

/** Freezes a list of built-in records and every list and record inside them, so no caller can change the shipped set. */
export function frozen<T extends object>(records: T[]): readonly T[] {
  const freeze = (value: unknown): void => {
    if (value === null || typeof value !== "object" || Object.isFrozen(value)) return;
    Object.freeze(value);
    for (const inner of Object.values(value)) freeze(inner);
  };
  freeze(records);
  return records;
}
