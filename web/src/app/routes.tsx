// The route table. Every view is a module of its own, fetched on the first
// visit of its route and reused afterwards.
import type { RouteDefinition } from "@solidjs/router";
import { lazy } from "solid-js";

// One lazy component for `/` and `/today`, so the module loads once for both.
const Today = lazy(() => import("../views/journal/Today"));

/** The routes of the page; there is no catch-all, so an unknown path leaves the content area empty. */
export const ROUTES: RouteDefinition[] = [
  { path: "/", component: Today },
  { path: "/today", component: Today },
  { path: "/calendar", component: lazy(() => import("../views/calendar/Calendar")) },
  { path: "/home", component: lazy(() => import("../views/home/Home")) },
  { path: "/notes", component: lazy(() => import("../views/notes/Notes")) },
  { path: "/notes/:id", component: lazy(() => import("../views/notes/NotePage")) },
  { path: "/tasks", component: lazy(() => import("../views/tasks/Tasks")) },
  { path: "/tags/:name", component: lazy(() => import("../views/tags/TagView")) },
  { path: "/settings", component: lazy(() => import("../views/settings/Settings")) },
  { path: "/import", component: lazy(() => import("../views/import/Import")) },
  { path: "/export", component: lazy(() => import("../views/export/Export")) },
  { path: "/trash", component: lazy(() => import("../views/trash/Trash")) },
  { path: "/dev/templates", component: lazy(() => import("../views/journal/TemplateGallery")) },
];
