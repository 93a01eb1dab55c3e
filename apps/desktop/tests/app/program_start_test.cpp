// The program itself on a broken home: a data folder that cannot be made ends it with exit code 101
// and a message naming the folder and the reason, never with a signal from a dying web process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The user nobody: root may write into any folder, so an unwritable one is tried as another user.
constexpr uid_t kOtherUser = 65534;

struct Ended {
  bool exited = false;
  int code = -1;
  std::string errors;
};

// Runs the program with exactly `env`, as `user` when given, with no display.
Ended run_program(const std::vector<std::string>& env, std::optional<uid_t> user = std::nullopt) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(90);
    std::vector<char*> envp;
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(QM_PROGRAM), nullptr};
    ::execve(QM_PROGRAM, argv, envp.data());
    ::_exit(91);
  }
  ::close(pipe_fds[1]);
  Ended ended;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) ended.errors.append(buffer, got);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ended.exited = WIFEXITED(status);
  ended.code = ended.exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

std::string identifier() {
  std::ifstream config(std::string(QM_SOURCE_DIR) + "/quillmoor.conf.json");
  return nlohmann::json::parse(config).at("identifier").get<std::string>();
}

TEST(ProgramStart, ADataFolderThatCannotBeMadeEndsTheStartWithItsReason) {
  struct Case {
    const char* name;
    std::function<void(const testing::TempHome&)> break_home;
    std::vector<std::string> more_env;
    std::string data_home;  // below the home
    std::string reason;     // "{}" stands for the home
    bool as_other_user = false;
  };
  const Case cases[] = {
      {"a file as the data folder's parent",
       [](const auto& home) { home.file(".local/share", "oops"); },
       {},
       ".local/share",
       "{}/.local/share is not a folder"},
      {"a file named by XDG_DATA_HOME",
       [](const auto& home) { home.file("data-home", "oops"); },
       {"XDG_DATA_HOME={}/data-home"},
       "data-home",
       "{}/data-home is not a folder"},
      {"a file in the data folder's place",
       [](const auto& home) { home.file(".local/share/" + identifier() + "-webview", "oops"); },
       {},
       ".local/share",
       "{}/.local/share/" + identifier() + "-webview is not a folder"},
      {"a parent that cannot be written into",
       [](const auto& home) {
         home.folder(".local");
         ::chmod(home.path(".local").c_str(), 0500);
       },
       {},
       ".local/share",
       "cannot write into {}/.local: Permission denied",
       true},
  };
  for (const auto& c : cases) {
    testing::TempHome home;
    c.break_home(home);
    const auto fill = [&](std::string text) {
      for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
        text.replace(at, 2, home.root().string());
      return text;
    };
    if (c.as_other_user) {
      // Everything of the home is the other user's, as a home is.
      ::chown(home.root().c_str(), kOtherUser, kOtherUser);
      for (const auto& entry : fs::recursive_directory_iterator(home.root()))
        ::lchown(entry.path().c_str(), kOtherUser, kOtherUser);
    }
    std::vector<std::string> env = {"HOME=" + home.root().string(), "PATH=/usr/bin:/bin"};
    for (const auto& more : c.more_env) env.push_back(fill(more));
    const bool other = c.as_other_user && ::geteuid() == 0;
    const Ended ended = run_program(env, other ? std::optional(kOtherUser) : std::nullopt);
    EXPECT_TRUE(ended.exited) << c.name << ": ended by a signal; " << ended.errors;
    EXPECT_EQ(ended.code, 101) << c.name << ": " << ended.errors;
    const std::string folder = fill("{}/" + c.data_home + "/" + identifier() + "-webview");
    EXPECT_EQ(ended.errors, "error while running quillmoor: the notes cannot be kept in " + folder + ": " +
                                fill(c.reason) + "\n")
        << c.name;
    ::chmod(home.path(".local").c_str(), 0700);
  }
}

}  // namespace
}  // namespace qm
