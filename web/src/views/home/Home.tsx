// Placeholder of the Home view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Home view (placeholder: its heading only). */
const Home: Component = () => <h1 class="p-6 text-xl font-semibold">Home</h1>;

export default Home;
