// In-page navigation for link clicks on a page that is not served over http(s).
// The router takes over link clicks only on http(s) pages; in the desktop
// window the page's address is a custom scheme, where every click on a plain
// link would otherwise reload the whole page.
import { useNavigate } from "@solidjs/router";
import { onCleanup } from "solid-js";

/** The parts of a page address the link rule compares. */
export interface PageAddress {
  protocol: string;
  host: string;
}

/** Whether the router already handles link clicks for a page with this scheme. */
export function routerHandlesLinks(protocol: string): boolean {
  return protocol === "http:" || protocol === "https:";
}

const SVG_NS = "http://www.w3.org/2000/svg";

/** Where an in-page link click goes: the path with query and fragment, and whether it replaces the entry. */
export interface InPageLink {
  path: string;
  replace: boolean;
}

/**
 * The in-page destination (path, query and fragment) of a click, or
 * undefined when the click is left to the browser: a modified or non-primary
 * click, a link with a target, a download, an external link, or an address
 * on another scheme or host. Custom-scheme origins are opaque ("null"), so
 * scheme and host are compared instead of origins.
 */
export function inPageLink(event: MouseEvent, page: PageAddress, baseURI: string): InPageLink | undefined {
  if (event.defaultPrevented || event.button !== 0) return undefined;
  if (event.metaKey || event.altKey || event.ctrlKey || event.shiftKey) return undefined;
  const anchor = event
    .composedPath()
    .find((el): el is Element => el instanceof Element && el.nodeName.toUpperCase() === "A");
  if (!anchor) return undefined;
  const svg = anchor.namespaceURI === SVG_NS;
  const href = svg ? (anchor as SVGAElement).href.baseVal : anchor.getAttribute("href");
  const target = svg ? (anchor as SVGAElement).target.baseVal : (anchor as HTMLAnchorElement).target;
  if (!href || target) return undefined;
  if (anchor.hasAttribute("download")) return undefined;
  if ((anchor.getAttribute("rel") ?? "").split(/\s+/).includes("external")) return undefined;
  let url: URL;
  try {
    url = new URL(href, baseURI);
  } catch {
    // Not an address at all: the browser does with the click what it would.
    return undefined;
  }
  if (url.protocol !== page.protocol || url.host !== page.host) return undefined;
  return { path: url.pathname + url.search + url.hash, replace: anchor.hasAttribute("replace") };
}

/**
 * Takes over same-page link clicks where the router does not (custom schemes).
 * Renders nothing; place it under the router's root.
 */
export function SchemeLinks(): null {
  const navigate = useNavigate();
  if (routerHandlesLinks(window.location.protocol)) return null;
  const onClick = (event: MouseEvent) => {
    const link = inPageLink(event, window.location, document.baseURI);
    if (!link) return;
    event.preventDefault();
    navigate(link.path, { resolve: false, replace: link.replace });
  };
  document.addEventListener("click", onClick);
  onCleanup(() => document.removeEventListener("click", onClick));
  return null;
}
