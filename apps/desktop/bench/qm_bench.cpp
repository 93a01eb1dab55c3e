// Bench build of the host: starts exactly as the program does.
//   qm_bench [idle_ms]
//     prints when the page first painted (wall-clock milliseconds since the epoch) and idles so
//     its memory can be sampled.
//   qm_bench prepare <until.js>
//   qm_bench cold <page> <start.js> <until.js>
//     runs the body of until.js (an async function) every few milliseconds until it answers
//     something other than null, and prints that answer as one line of JSON. `prepare` starts past
//     the first-run welcome, as the window tests do (for seeding a profile); `cold` keeps the very
//     first load of `page` and injects start.js at document start, so that a bench can time it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "e2e/harness.h"

namespace {

constexpr int kPollMs = 20;
constexpr int kUntilMs = 180000;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int first_paint(int idle_ms) {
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

int until(const qm::e2e::Host& host, const std::string& body) {
  nlohmann::json answer;
  const bool answered = host.pump_until(
      [&] {
        answer = host.eval(body);
        if (answer.is_null()) host.pump_for(kPollMs);
        return !answer.is_null();
      },
      kUntilMs);
  std::cout << (answered ? answer : nlohmann::json{{"thrown", "no answer in time"}}).dump() << std::endl;
  return answered && !answer.contains("thrown") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "prepare" && argc == 3) return until(qm::e2e::Host(), read_text(argv[2]));
    if (mode == "cold" && argc == 5) {
      const std::string page = argv[2];
      const qm::e2e::Host host(qm::e2e::HostOptions{
          .adjust = [page](qm::AppManifest& manifest) { manifest.windows.at(0).url = page; },
          .start_script = read_text(argv[3]),
          .skip_welcome = false});
      return until(host, read_text(argv[4]));
    }
    return first_paint(argc > 1 ? std::stoi(argv[1]) : 8000);
  } catch (const std::exception& error) {
    std::cerr << "qm_bench: " << error.what() << std::endl;
    return 2;
  }
}
