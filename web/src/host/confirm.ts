// The one yes/no question asked before data is destroyed. In the desktop
// window it is the host's native dialog; in a browser the page's own box.
import { getBridge, pluginCommand } from "./host";
import { reportFailure } from "../core/report-failure";

/** The host command that shows a native Yes/No box and answers true for Yes. */
export const ASK_COMMAND = pluginCommand("dialog", "ask");

/**
 * Asks `message` and resolves true only on a yes. A host that refuses or fails
 * the question counts as no, so nothing is destroyed without an answer.
 */
export async function confirmDestructive(message: string): Promise<boolean> {
  const bridge = getBridge();
  if (bridge) {
    try {
      return (await bridge.invoke(ASK_COMMAND, { message })) === true;
    } catch (error) {
      reportFailure("Asking for confirmation", error);
      return false;
    }
  }
  return typeof window.confirm === "function" ? window.confirm(message) === true : false;
}
