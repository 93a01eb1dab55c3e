import { describe, expect, it } from "vitest";
import { treeKeyAction } from "./tree-keys";

/** A flat tree as the folder tree draws it: rows with levels, children drawn only under open rows. */
function flatTree(): HTMLElement {
  const tree = document.createElement("div");
  tree.setAttribute("role", "tree");
  tree.innerHTML = [
    ["All Notes", 1, null],
    ["Projects", 1, "true"],
    ["Garden", 2, "false"],
    ["Work", 2, null],
    ["Reading", 1, null],
    ["Archive", 1, "false"],
  ]
    .map(([name, level, expanded]) => `<div role="treeitem" data-name="${name}" aria-level="${level}"${expanded ? ` aria-expanded="${expanded}"` : ""}>${name}<button>+</button></div>`)
    .join("");
  return tree;
}

/** A nested tree as the tag page draws it: groups inside rows, no levels written. */
function nestedTree(): HTMLElement {
  const tree = document.createElement("div");
  tree.setAttribute("role", "tree");
  tree.innerHTML = `
    <div role="treeitem" data-name="work" aria-expanded="true">work
      <div role="group">
        <div role="treeitem" data-name="work/meetings">meetings</div>
        <div role="treeitem" data-name="work/ideas">ideas</div>
      </div>
    </div>
    <div role="treeitem" data-name="home">home</div>`;
  return tree;
}

const act = (tree: HTMLElement, from: string, key: string) => {
  const item = tree.querySelector<HTMLElement>(`[data-name="${from}"]`)!;
  const action = treeKeyAction(tree, item, key);
  return action ? `${action.kind} ${action.item.dataset.name}` : null;
};

describe("treeKeyAction", () => {
  it.each([
    ["Down to the next shown row", "All Notes", "ArrowDown", "focus Projects"],
    ["Down into an open row's child", "Projects", "ArrowDown", "focus Garden"],
    ["Down from a child back to the top level", "Work", "ArrowDown", "focus Reading"],
    ["Down at the last row stays", "Archive", "ArrowDown", null],
    ["Up at the first row stays", "All Notes", "ArrowUp", null],
    ["Up to the previous row", "Reading", "ArrowUp", "focus Work"],
    ["Home", "Archive", "Home", "focus All Notes"],
    ["End", "Projects", "End", "focus Archive"],
    ["Right opens a closed row", "Garden", "ArrowRight", "expand Garden"],
    ["Right on an open row moves to its first child", "Projects", "ArrowRight", "focus Garden"],
    ["Right on a row without children does nothing", "Reading", "ArrowRight", null],
    ["Left closes an open row", "Projects", "ArrowLeft", "collapse Projects"],
    ["Left on a child moves to its parent", "Work", "ArrowLeft", "focus Projects"],
    ["Left on a closed top-level row does nothing", "Archive", "ArrowLeft", null],
    ["Enter chooses", "Garden", "Enter", "choose Garden"],
    ["Space chooses", "All Notes", " ", "choose All Notes"],
    ["other keys are left alone", "Garden", "a", null],
  ])("flat rows: %s", (_name, from, key, expected) => {
    expect(act(flatTree(), from, key)).toBe(expected);
  });

  it.each([
    ["Down into the group", "work", "ArrowDown", "focus work/meetings"],
    ["Down out of the group", "work/ideas", "ArrowDown", "focus home"],
    ["Left on a nested row goes to the row holding it", "work/ideas", "ArrowLeft", "focus work"],
    ["Right on an open row moves into it", "work", "ArrowRight", "focus work/meetings"],
  ])("nested rows: %s", (_name, from, key, expected) => {
    expect(act(nestedTree(), from, key)).toBe(expected);
  });
});
