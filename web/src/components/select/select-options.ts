// The options of the drop-down list and the rule by which its filter field
// narrows them. Plain data, so the rule is testable without a page.
import type { JSX } from "solid-js";

/** One entry of a `Select`. */
export interface SelectOption {
  /** Handed to `onChange`; unique within a list. */
  value: string;
  /** Shown in the button and the list. */
  label: string;
  /** Shown before the label. */
  icon?: JSX.Element;
  /** Further texts the filter matches. */
  searchTerms?: readonly string[];
}

/**
 * The options that pass the filter: all of them for an empty filter; otherwise
 * those whose label or any search term contains the filter, ignoring case.
 */
export function filterOptions(options: readonly SelectOption[], filter: string): SelectOption[] {
  if (filter === "") return [...options];
  const needle = filter.toLowerCase();
  return options.filter(
    (o) => o.label.toLowerCase().includes(needle) || (o.searchTerms ?? []).some((t) => t.toLowerCase().includes(needle)),
  );
}
