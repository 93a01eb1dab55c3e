// Placeholder of the Tasks view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Tasks view (placeholder: its heading only). */
const Tasks: Component = () => <h1 class="p-6 text-xl font-semibold">Tasks</h1>;

export default Tasks;
