// Placeholder of the Calendar view until it is built: the route and its chunk exist already.
import type { Component } from "solid-js";

/** The Calendar view (placeholder: its heading only). */
const Calendar: Component = () => <h1 class="p-6 text-xl font-semibold">Calendar</h1>;

export default Calendar;
