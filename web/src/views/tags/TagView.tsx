// Placeholder of the Tag view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Tag view (placeholder: its heading only). */
const TagView: Component = () => <h1 class="p-6 text-xl font-semibold">Tag</h1>;

export default TagView;
