// Bench build of the host: starts exactly as the program does, then prints when the page first
// painted (wall-clock milliseconds since the epoch) and idles so its memory can be sampled.
#include <iostream>
#include <string>

#include "e2e/harness.h"

int main(int argc, char** argv) {
  const int idle_ms = argc > 1 ? std::stoi(argv[1]) : 8000;
  qm::e2e::Host host;
  nlohmann::json painted;
  host.pump_until(
      [&] {
        painted = host.eval(R"(
          const p = performance.getEntriesByName('first-contentful-paint')[0];
          return p ? performance.timeOrigin + p.startTime : null;)");
        return painted.is_number();
      },
      20000);
  std::cout << nlohmann::json{{"first_paint_epoch_ms", painted}}.dump() << std::endl;
  host.pump_for(idle_ms);
  return painted.is_number() ? 0 : 1;
}
