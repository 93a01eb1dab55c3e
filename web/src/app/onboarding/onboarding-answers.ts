// The answers of the first-run welcome, kept in local storage. Onboarding and
// the Home view write them; Today reads the name.
import { storeUserName, USER_NAME_KEY } from "../../core/user-name";

/** The local-storage keys of the welcome's answers. */
export const ONBOARDING_KEYS = {
  HAS_ONBOARDED: "qm_has_onboarded",
  USER_NAME: USER_NAME_KEY,
  USE_CASE: "qm_use_case",
} as const;

/** What the Home view asks the product will be used for. */
export type UseCase = "journal" | "notes" | "tasks" | "all";

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch (error) {
    console.warn(`[quillmoor] Could not read ${key} from local storage:`, error);
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch (error) {
    console.warn(`[quillmoor] Could not store ${key} in local storage:`, error);
  }
}

/** True while the welcome has never been finished or skipped (the flag is absent or empty). */
export function needsOnboarding(): boolean {
  const done = read(ONBOARDING_KEYS.HAS_ONBOARDED);
  return done === null || done === "";
}

/** Stores the name without the blanks around it; a name of blanks removes the stored one. */
export function setUserName(name: string): void {
  storeUserName(name);
}

/** Stores what the product will be used for, as given. */
export function setUseCase(useCase: string): void {
  write(ONBOARDING_KEYS.USE_CASE, useCase);
}

/** Marks the welcome as done, so it does not show again. */
export function markOnboarded(): void {
  write(ONBOARDING_KEYS.HAS_ONBOARDED, "true");
}
