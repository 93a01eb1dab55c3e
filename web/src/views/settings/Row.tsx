// A section and a row of the Settings page: label and description on the left, the control on the right.
import { Show, type Component, type JSX } from "solid-js";

/** A titled group of rows. */
export const Section: Component<{ title: string; children: JSX.Element; testId?: string }> = (props) => (
  <section class="mb-8" data-testid={props.testId}>
    <h2 class="mb-2 text-[11px] font-semibold uppercase tracking-wider text-qm-fg-muted">{props.title}</h2>
    <div class="divide-y divide-qm-border-subtle">{props.children}</div>
  </section>
);

/** One setting: its label (with an optional icon and description) and its control. */
export const Row: Component<{ label: string; description?: string; icon?: JSX.Element; children?: JSX.Element; stacked?: boolean }> = (
  props,
) => (
  <div class="flex gap-4 py-3" classList={{ "flex-col": props.stacked, "items-center justify-between": !props.stacked }}>
    <div class="min-w-0">
      <div class="flex items-center gap-1.5 text-sm text-qm-fg-primary">
        <Show when={props.icon}>{props.icon}</Show>
        {props.label}
      </div>
      <Show when={props.description}>
        <div class="mt-0.5 text-xs text-qm-fg-muted">{props.description}</div>
      </Show>
    </div>
    <div class="shrink-0" classList={{ "w-full": props.stacked }}>
      {props.children}
    </div>
  </div>
);
