// Places in the frame and in App for pieces that arrive with later work. Each
// renders nothing until its piece lands; then the piece replaces the slot
// where App or AppShell uses it.
import type { JSX } from "solid-js";

/** Place of the first-run onboarding overlay, laid over the routed views. */
export function OnboardingSlot(_props: { onComplete: () => void }): JSX.Element {
  return null;
}

/**
 * Whether the first-run onboarding is due. Stands in for onboarding's own
 * answer (its stored flag) until onboarding lands; until then it never is.
 */
export function onboardingDue(): boolean {
  return false;
}
