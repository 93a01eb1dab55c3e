// Placeholder of the Import view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Import view (placeholder: its heading only). */
const Import: Component = () => <h1 class="p-6 text-xl font-semibold">Import</h1>;

export default Import;
