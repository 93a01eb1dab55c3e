// The root component: the application contexts from the outside in, the
// first-run onboarding over everything, and the router whose root wraps every
// view in the shortcut handler and the frame.
import { Router, type RouteSectionProps } from "@solidjs/router";
import { createSignal, Show, type JSX } from "solid-js";
import { StoreProvider } from "../core/store-context";
import { relayOtherTabsSettings } from "../core/settings";
import { ThemeProvider } from "../theme/ThemeProvider";
import { TimerProvider } from "../timer/TimerProvider";
import { AppShell } from "./AppShell";
import { Onboarding } from "./onboarding/Onboarding";
import { needsOnboarding } from "./onboarding/onboarding-answers";
import { PageStateProvider } from "./page-state";
import { ROUTES } from "./routes";
import { SchemeLinks } from "../host/scheme-links";
import { ShortcutProvider } from "./ShortcutProvider";
import { StorageGate } from "./StorageGate";

/** The router's root: the frame stays mounted while only the matched view changes. */
export function AppRoot(props: RouteSectionProps): JSX.Element {
  relayOtherTabsSettings();
  return (
    <>
      <SchemeLinks />
      <ShortcutProvider>
        <AppShell>{props.children}</AppShell>
      </ShortcutProvider>
    </>
  );
}

/** The application, rendered once into the element `root`. */
export function App(): JSX.Element {
  // Decided once per page load; finishing onboarding clears it for good.
  const [onboarding, setOnboarding] = createSignal(needsOnboarding());
  return (
    <ThemeProvider>
      <StoreProvider>
        <StorageGate>
          <PageStateProvider>
            <TimerProvider>
              <Show when={onboarding()}>
                <Onboarding onComplete={() => setOnboarding(false)} />
              </Show>
              <Router root={AppRoot}>{ROUTES}</Router>
            </TimerProvider>
          </PageStateProvider>
        </StorageGate>
      </StoreProvider>
    </ThemeProvider>
  );
}
