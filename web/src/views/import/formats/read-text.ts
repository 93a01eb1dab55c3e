// A picked file's bytes as text. Most notes are UTF-8; a file written by an older Windows editor
// is often Windows-1252 or UTF-16, and reading those as UTF-8 would turn letters into "�".

/** A file whose bytes can be read, as a picked `File` can; else only its text. */
interface Readable {
  text(): Promise<string>;
  arrayBuffer?(): Promise<ArrayBuffer>;
}

/**
 * The file's text: UTF-16 when it starts with that encoding's byte-order mark, UTF-8 when its
 * bytes are valid UTF-8 (a UTF-8 byte-order mark is dropped), else Windows-1252, in which every
 * byte is some letter.
 */
export async function readText(file: Readable): Promise<string> {
  if (!file.arrayBuffer) return file.text();
  return decodeText(new Uint8Array(await file.arrayBuffer()));
}

/** Bytes as text, by the rule of `readText`. */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return windows1252(bytes);
  }
}

// The letters Windows-1252 puts at 0x80–0x9F, where Latin-1 has control characters; the five
// unused bytes stay as they are. Some engines (Node among them) decode "windows-1252" as Latin-1.
const HIGH_CONTROLS = "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ";

function windows1252(bytes: Uint8Array): string {
  return new TextDecoder("windows-1252").decode(bytes).replace(/[\u0080-\u009f]/g, (c) => HIGH_CONTROLS[c.charCodeAt(0) - 0x80]);
}
