// Placeholder of the Export view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Export view (placeholder: its heading only). */
const Export: Component = () => <h1 class="p-6 text-xl font-semibold">Export</h1>;

export default Export;
