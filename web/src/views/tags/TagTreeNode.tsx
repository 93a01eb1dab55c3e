// One row of the tag tree with its children below it while expanded.
import ChevronDown from "lucide-solid/icons/chevron-down";
import ChevronRight from "lucide-solid/icons/chevron-right";
import { createSignal, For, Show, type JSX } from "solid-js";
import { pressAsButton } from "../../components/press-keys";
import { badgeCount, type TagNode } from "./tag-tree";

/** Indent of a row: a base plus one step per level. */
const INDENT_BASE_PX = 8;
const INDENT_STEP_PX = 16;

/** Properties of `TagTreeNode`. */
export interface TagTreeNodeProps {
  node: TagNode;
  /** 0 for a root. */
  depth: number;
  selectedPath: string | null;
  onSelect: (path: string) => void;
}

/** A row of the tree; roots start expanded, deeper rows folded. */
export function TagTreeNode(props: TagTreeNodeProps): JSX.Element {
  // Decided once when the row is made; the row keeps its own flag afterwards.
  // eslint-disable-next-line solid/reactivity
  const [expanded, setExpanded] = createSignal(props.depth === 0);
  const selected = () => props.selectedPath === props.node.fullPath;
  const color = () => props.node.tag?.color ?? null;
  const select = () => props.onSelect(props.node.fullPath);
  return (
    <div role="treeitem" aria-selected={selected()} aria-expanded={props.node.children.length > 0 ? expanded() : undefined}>
      <div
        class="flex cursor-pointer items-center gap-1.5 rounded-md py-1 pr-2 text-sm"
        classList={{ "bg-qm-accent-subtle text-qm-accent": selected(), "text-qm-fg-secondary hover:bg-qm-bg-tertiary": !selected() }}
        style={{ "padding-left": `${INDENT_BASE_PX + props.depth * INDENT_STEP_PX}px` }}
        data-tag-path={props.node.fullPath}
        // Reached by Tab and chosen by Enter or Space as well as by a click.
        tabIndex={0}
        onClick={select}
        onKeyDown={(e) => pressAsButton(e, select)}
      >
        <Show when={props.node.children.length > 0} fallback={<span class="w-4 shrink-0" />}>
          <button
            type="button"
            aria-label={expanded() ? "Collapse" : "Expand"}
            class="flex w-4 shrink-0 justify-center text-qm-fg-muted"
            onClick={(e) => {
              e.stopPropagation();
              setExpanded(!expanded());
            }}
          >
            {expanded() ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          </button>
        </Show>
        <Show when={color()} fallback={<span class="w-2.5 shrink-0 text-center text-xs text-qm-fg-muted" aria-hidden="true">#</span>}>
          {(c) => <span class="h-2.5 w-2.5 shrink-0 rounded-full" style={{ background: c() }} data-testid="tag-dot" />}
        </Show>
        <span class="min-w-0 flex-1 truncate">{props.node.name}</span>
        <Show when={badgeCount(props.node) > 0}>
          <span class="shrink-0 rounded-full bg-qm-bg-tertiary px-1.5 text-[11px] text-qm-fg-muted" data-testid="tag-badge">
            {badgeCount(props.node)}
          </span>
        </Show>
      </div>
      <Show when={expanded()}>
        <div role="group">
          <For each={props.node.children}>
            {(child) => <TagTreeNode node={child} depth={props.depth + 1} selectedPath={props.selectedPath} onSelect={props.onSelect} />}
          </For>
        </div>
      </Show>
    </div>
  );
}
