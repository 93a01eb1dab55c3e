// Reads a context the way a component under its provider would, for tests of
// the provider itself.
import { render } from "@solidjs/testing-library";
import type { ParentComponent } from "solid-js";

/** Renders `Provider` around a probe component and gives back what `read` returned inside it. */
export function probeContext<T>(Provider: ParentComponent, read: () => T): T {
  let value!: T;
  const Probe = () => {
    value = read();
    return null;
  };
  render(() => (
    <Provider>
      <Probe />
    </Provider>
  ));
  return value;
}
