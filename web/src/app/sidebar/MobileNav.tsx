// The bottom tab bar of narrow windows: the four main views and "More".
import { useLocation, useNavigate } from "@solidjs/router";
import CalendarIcon from "lucide-solid/icons/calendar";
import Ellipsis from "lucide-solid/icons/ellipsis";
import Files from "lucide-solid/icons/files";
import SquareCheck from "lucide-solid/icons/square-check";
import Sun from "lucide-solid/icons/sun";
import { For, type Component, type JSX } from "solid-js";
import { isMobileNavActive, type MobileNavId } from "./navigation";

const BUTTONS: readonly { id: MobileNavId; label: string; path?: string; icon: () => JSX.Element }[] = [
  { id: "today", label: "Today", path: "/today", icon: () => <Sun size={20} /> },
  { id: "notes", label: "Notes", path: "/notes", icon: () => <Files size={20} /> },
  { id: "tasks", label: "Tasks", path: "/tasks", icon: () => <SquareCheck size={20} /> },
  { id: "calendar", label: "Calendar", path: "/calendar", icon: () => <CalendarIcon size={20} /> },
  { id: "more", label: "More", icon: () => <Ellipsis size={20} /> },
];

/** The bottom bar; `onMore` is called when "More" is pressed. */
export const MobileNav: Component<{ onMore: () => void }> = (props) => {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <nav
      class="safe-area-bottom flex h-14 shrink-0 items-stretch border-t border-qm-border-subtle bg-qm-bg-secondary"
      aria-label="Main"
      data-testid="mobile-nav"
    >
      <For each={BUTTONS}>
        {(b) => (
          <button
            type="button"
            class="flex flex-1 flex-col items-center justify-center gap-0.5"
            classList={{
              "text-qm-accent": isMobileNavActive(b.id, location.pathname),
              "text-qm-fg-muted": !isMobileNavActive(b.id, location.pathname),
            }}
            aria-current={isMobileNavActive(b.id, location.pathname) ? "page" : undefined}
            onClick={() => (b.path ? navigate(b.path) : props.onMore())}
          >
            {b.icon()}
            <span class="text-[10px]">{b.label}</span>
          </button>
        )}
      </For>
    </nav>
  );
};
