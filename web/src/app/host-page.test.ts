// The host page and the web manifest, read as the build copies them.
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { MARK_PATH } from "./brand-mark";

const html = readFileSync(resolve("index.html"), "utf8");
const doc = new DOMParser().parseFromString(html, "text/html");
const manifest = JSON.parse(readFileSync(resolve("public/manifest.json"), "utf8"));
const publicFile = (path: string) => existsSync(resolve("public" + path));

describe("host page", () => {
  it("carries the content-security policy, before any script or style sheet", () => {
    const meta = doc.querySelector('meta[http-equiv="Content-Security-Policy"]')!;
    const policy = Object.fromEntries(
      meta.getAttribute("content")!.split(";").map((d) => d.trim().split(/\s+/)).map(([k, ...v]) => [k, v.join(" ")]),
    );
    expect(policy).toEqual({
      "default-src": "'self'",
      "script-src": "'self'",
      "style-src": "'self' 'unsafe-inline'",
      "font-src": "'self'",
      "img-src": "'self' data: blob:",
      "connect-src": "'self'",
      "object-src": "'none'",
      "base-uri": "'self'",
      "form-action": "'self'",
      "worker-src": "'self'",
    });
    const first = doc.head.querySelector("script, link[rel=stylesheet]")!;
    expect(meta.compareDocumentPosition(first) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("names only files that exist, and draws its icon from the product's mark", () => {
    const local = [...doc.querySelectorAll("link[href^='/']")].map((l) => l.getAttribute("href")!);
    expect(local.sort()).toEqual(["/images/icons/apple-touch-icon.png", "/manifest.json"]);
    expect(local.filter((p) => !publicFile(p))).toEqual([]);
    const icon = decodeURIComponent(doc.querySelector("link[rel=icon]")!.getAttribute("href")!);
    expect(icon).toContain(MARK_PATH);
    expect(icon).toMatch(/fill:#353D6D.*prefers-color-scheme:dark.*fill:#8b93d1/);
  });

  it("gives the application one empty root element and loads the main module", () => {
    expect(doc.body.innerHTML.trim()).toBe('<div id="root"></div>');
    expect(doc.querySelector('script[type="module"]')?.getAttribute("src")).toBe("/src/main.tsx");
  });
});

describe("web manifest", () => {
  it("installs as a standalone application with icons that exist", () => {
    expect(manifest).toMatchObject({ name: "quillmoor", short_name: "quillmoor", start_url: "/", display: "standalone" });
    expect(manifest.description).toMatch(/^Note\. Plan\. Reflect\. — /);
    expect(manifest.icons.map((i: { sizes: string; purpose: string }) => `${i.sizes} ${i.purpose}`)).toEqual([
      "192x192 any",
      "512x512 any",
      "512x512 maskable",
    ]);
    expect(manifest.icons.filter((i: { src: string }) => !publicFile(i.src))).toEqual([]);
  });
});
