// Entry of the end-to-end tests. Each test process gets a temporary home with its own XDG
// folders; "--phase=write|read --home=DIR" runs one half of the restart test as a child.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "e2e/harness.h"
#include "e2e/shared_host.h"

namespace {

std::string option(int argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
  }
  return {};
}

// One half of "data survives a restart": write, close the window through the page's
// before-close hook, and end; or read back what the previous process left.
int run_phase(const std::string& phase) {
  qm::e2e::Host host;
  if (phase == "write") {
    const auto stored = host.eval(R"(
      localStorage.setItem('qm_e2e_local', 'kept');
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('qm_e2e', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('things');
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      await new Promise((resolve, reject) => {
        const tx = db.transaction('things', 'readwrite');
        tx.objectStore('things').put('kept', 'answer');
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
      db.close();
      // The host must wait for this before the window goes away.
      globalThis.__qmBeforeClose = () => new Promise((resolve) => setTimeout(() => {
        localStorage.setItem('qm_e2e_closed', 'after-hook');
        resolve();
      }, 300));
      return 'stored';)");
    if (stored != "stored") {
      std::cerr << "write failed: " << stored.dump() << "\n";
      return 2;
    }
    host.main().request_close();
    if (!host.pump_until([&] { return !host.platform().has_open_windows(); }, 8000)) return 3;
    host.pump_for(500);  // let the storage processes flush
    return 0;
  }
  const auto read = host.eval(R"(
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('qm_e2e', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('things');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const idb = await new Promise((resolve) => {
      const get = db.transaction('things').objectStore('things').get('answer');
      get.onsuccess = () => resolve(get.result ?? null);
      get.onerror = () => resolve(null);
    });
    return { local: localStorage.getItem('qm_e2e_local'), closed: localStorage.getItem('qm_e2e_closed'), idb };)");
  std::cout << read.dump() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phase = option(argc, argv, "phase");
  if (!phase.empty()) {
    qm::e2e::make_test_home(option(argc, argv, "home"));
    return run_phase(phase);
  }
  char pattern[] = "/tmp/qm-e2e-XXXXXX";
  const std::string root = g_mkdtemp(pattern);
  qm::e2e::make_test_home(root);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  qm::e2e::close_shared_host();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
