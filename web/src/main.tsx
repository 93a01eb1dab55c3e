// The page's entry: renders the application into `root`, then takes the
// desktop or the browser start-up path.
import { render } from "solid-js/web";
import "virtual:font-faces.css";
import "./theme/styles.css";
import { App } from "./app/App";
import { startPlatformPath } from "./app/bootstrap";
import { isDesktopMode } from "./host/desktop-mode";
import "./app/page-state"; // takes the page-load defaults of the view state now

const root = document.getElementById("root");
if (!root) throw new Error("Root element not found");

render(() => <App />, root);
startPlatformPath(isDesktopMode);
