// Entry of the end-to-end tests. Each test process gets a temporary home with its own XDG
// folders; "--phase=write|read --home=DIR" runs one half of the restart test as a child.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!host.pump_until([&] { return !host.platform().has_open_windows(); })) return 3;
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

// A session bus of the tests' own, for as long as this process runs, unless one is given. A bus
// that outlives the test's home (the desktop's, or one that dbus-launch starts for the display on
// the first connection) names an accessibility bus inside a home that is gone, and the web
// process's sandbox refuses to start over a folder that is not there.
void start_own_session_bus(const std::string& root) {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  gchar* daemon = g_find_program_in_path("dbus-daemon");
  if (daemon == nullptr) return;  // no bus at all: nothing can outlive the home either
  // The accessibility bus puts its socket under the runtime folder of the bus that starts it.
  const std::string runtime = root + "/runtime";
  g_mkdir_with_parents(runtime.c_str(), 0700);
  gchar** env = g_environ_setenv(g_get_environ(), "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
  gchar* argv[] = {daemon, const_cast<gchar*>("--session"), const_cast<gchar*>("--nofork"),
                   const_cast<gchar*>("--print-address=1"), nullptr};
  gint out = -1;
  // The bus ends with this process, never before it: GLib ends a process whose session bus
  // goes away under it. A child of this process itself (not reaped through an intermediate one),
  // so that it hears this process end.
  const GSpawnChildSetupFunc end_with_parent = [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGTERM); };
  GPid pid = 0;
  if (g_spawn_async_with_pipes(
          nullptr, argv, env,
          static_cast<GSpawnFlags>(G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD), end_with_parent,
          nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
    std::string address;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') address += c;
    ::close(out);
    if (!address.empty()) g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
  }
  g_strfreev(env);
  g_free(daemon);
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
  start_own_session_bus(root);
  const int result = RUN_ALL_TESTS();
  qm::e2e::close_shared_host();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
