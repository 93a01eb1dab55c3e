// Placeholder of the Settings view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Settings view (placeholder: its heading only). */
const Settings: Component = () => <h1 class="p-6 text-xl font-semibold">Settings</h1>;

export default Settings;
