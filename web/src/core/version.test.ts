import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { MIGRATIONS } from "./schema";
import { APP_VERSION, CURRENT_SCHEMA_VERSION } from "./version";

describe("versions", () => {
  it("carries the desktop configuration's version, the one the host build reads", () => {
    const config = JSON.parse(readFileSync(resolve("../apps/desktop/quillmoor.conf.json"), "utf8"));
    expect(APP_VERSION).toBe(config.version);
    expect(APP_VERSION).toMatch(/^\d+\.\d+\.\d+/);
  });

  it("reads and writes the schema of its last migration, the steps numbered 1, 2, 3, ... without a gap", () => {
    expect(MIGRATIONS.map((m) => m.version)).toEqual(MIGRATIONS.map((_, i) => i + 1));
    expect(CURRENT_SCHEMA_VERSION).toBe(MIGRATIONS.length);
  });
});
