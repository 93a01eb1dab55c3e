// Placeholder of the Trash view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Trash view (placeholder: its heading only). */
const Trash: Component = () => <h1 class="p-6 text-xl font-semibold">Trash</h1>;

export default Trash;
