// Keys for an element that stands in for a button where a real one cannot
// (it holds a button of its own, or sits inside one).

/**
 * Runs `act` for Enter or Space pressed on the element handling `event`
 * itself; keys pressed in a control inside it are that control's.
 */
export function pressAsButton(event: KeyboardEvent, act: () => void): void {
  if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
  // Space would scroll the page.
  event.preventDefault();
  act();
}
