/*
 * Runs the file commands against a real temporary home and checks both the answers and what is
 * left on disk. A command goes by name with JSON arguments to a ScopedFileSystem, which holds the
 * scope and the files the page has open. Opening gives a resource id, and later reads, writes and
 * seeks name the file by that id until it is closed. The last two tests add threads, one to move a
 * folder about during the calls and one to share a single line reader.
 */
#include "plugins/fs/scoped_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/capabilities.h"
#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ScopedFs : public ::testing::Test {
 protected:
  // The application's data folder is left unmade and only its parent exists, so tests that write
  // there call mkdir first, or make the folder themselves.
  void SetUp() override {
    root_ = temp_.root();
    home_ = root_.string();
    docs_ = home_ + "/Documents";
    data_ = home_ + "/.local/share/app.quillmoor.desktop";
    fs::create_directories(docs_ + "/sub");
    fs::create_directories(home_ + "/Downloads");
    fs::create_directories(home_ + "/.local/share");
    // The file mixes a bare newline, a carriage return with newline and a last line without
    // either, for the line reader to sort out.
    std::ofstream(docs_ + "/a.md") << "# A\nline two\r\nthird";
    std::ofstream(docs_ + "/sub/b.md") << "b";
    std::ofstream(home_ + "/.bashrc") << "secret";
    // Built last, when the folders it resolves are in place.
    files_ = std::make_unique<ScopedFileSystem>(
        PathScope(scope_entries_from_capabilities(testing::application_capabilities()),
                  resolve_scope_folders(temp_.env(), "app.quillmoor.desktop")));
  }

  CommandResult call(std::string_view name, json args) { return files_->call(name, args); }

  testing::TempHome temp_;
  fs::path root_;
  std::string home_, docs_, data_;
  std::unique_ptr<ScopedFileSystem> files_;
};

TEST_F(ScopedFs, EveryCommandStaysInsideTheScope) {
  struct Case {
    const char* command;
    json args;
    std::string error;  // empty: succeeds; else the exact error
  };
  // The rows share one tree and run in order: mkdir makes x/y/z under the data folder before
  // write_file and copy_file need it. Removing Documents/sub is refused although the folder itself
  // is admitted, for the removal would take sub/b.md, which is not. The watch row names an
  // admitted folder, so its error is about support and not the scope.
  const Case cases[] = {
      {"read_text_file", {{"path", docs_ + "/a.md"}}, ""},
      {"read_text_file", {{"path", docs_ + "/sub/b.md"}}, "forbidden path: " + docs_ + "/sub/b.md"},
      {"read_file", {{"path", home_ + "/.bashrc"}}, "forbidden path: " + home_ + "/.bashrc"},
      {"read_file", {{"path", docs_ + "/../.bashrc"}}, "forbidden path: " + docs_ + "/../.bashrc"},
      {"read_dir", {{"path", home_}}, "forbidden path: " + home_},
      {"read_dir", {{"path", docs_}}, ""},
      {"write_text_file", {{"path", home_ + "/Downloads/out.txt"}, {"data", "hi"}}, ""},
      {"write_text_file",
       {{"path", home_ + "/evil.txt"}, {"data", "x"}},
       "forbidden path: " + home_ + "/evil.txt"},
      {"mkdir", {{"path", data_ + "/x/y/z"}, {"options", {{"recursive", true}}}}, ""},
      {"write_file", {{"path", data_ + "/x/y/z/n.bin"}, {"data", {0, 1, 255}}}, ""},
      {"mkdir",
       {{"path", docs_ + "/new/deeper"}, {"options", {{"recursive", true}}}},
       "forbidden path: " + docs_ + "/new/deeper"},
      {"remove",
       {{"path", docs_ + "/sub"}, {"options", {{"recursive", true}}}},
       "forbidden path: " + docs_ + "/sub (it holds " + docs_ + "/sub/b.md)"},
      {"rename",
       {{"oldPath", docs_ + "/a.md"}, {"newPath", home_ + "/a.md"}},
       "forbidden path: " + home_ + "/a.md"},
      {"copy_file", {{"fromPath", docs_ + "/a.md"}, {"toPath", data_ + "/copy.md"}}, ""},
      {"exists", {{"path", home_ + "/.bashrc"}}, "forbidden path: " + home_ + "/.bashrc"},
      {"stat", {{"path", docs_ + "/a.md"}}, ""},
      {"truncate", {{"path", home_ + "/.bashrc"}}, "forbidden path: " + home_ + "/.bashrc"},
      {"watch", {{"paths", {docs_}}}, "watching files is not supported by this build of quillmoor"},
      {"read_text_file", {{"path", 7}}, "invalid args `path`: expected text"},
  };
  for (const auto& c : cases) {
    const auto r = call(c.command, c.args);
    if (c.error.empty()) {
      EXPECT_TRUE(r.is_ok()) << c.command << " " << c.args.dump() << ": " << r.error_message();
    } else {
      ASSERT_FALSE(r.is_ok()) << c.command << " " << c.args.dump();
      EXPECT_EQ(r.error_message(), c.error) << c.command;
    }
  }
  // What the refused calls would have touched is untouched.
  std::ifstream in(home_ + "/.bashrc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
  EXPECT_TRUE(fs::exists(docs_ + "/sub/b.md"));
  // Documents/new would be allowed alone as a direct child. It must still be missing, for a
  // refused recursive mkdir may not leave the first half of its path behind.
  EXPECT_FALSE(fs::exists(docs_ + "/new"));
  EXPECT_FALSE(fs::exists(home_ + "/evil.txt"));
}

TEST_F(ScopedFs, ReadsAndWritesWhatItSays) {
  // Reading the whole text keeps the line endings as they are; the line reader below strips them.
  EXPECT_EQ(call("read_text_file", {{"path", docs_ + "/a.md"}}).value(), "# A\nline two\r\nthird");
  ASSERT_TRUE(call("mkdir", {{"path", data_}}).is_ok());
  ASSERT_TRUE(call("write_file", {{"path", data_ + "/b.bin"}, {"data", {0, 200, 7}}}).is_ok());
  // Bytes come back as base64 text.
  EXPECT_EQ(call("read_file", {{"path", data_ + "/b.bin"}}).value(), "AMgH");
  // Appending adds the bytes 2B 78 after 00 C8 07. The first three bytes fill four base64 letters
  // exactly, so "AMgH" stays and "K3g=" follows.
  ASSERT_TRUE(
      call("write_text_file", {{"path", data_ + "/b.bin"}, {"data", "+x"}, {"options", {{"append", true}}}})
          .is_ok());
  EXPECT_EQ(call("read_file", {{"path", data_ + "/b.bin"}}).value(), "AMgHK3g=");

  const auto lines = call("read_text_file_lines", {{"path", docs_ + "/a.md"}});
  ASSERT_TRUE(lines.is_ok());
  std::vector<json> got;
  // Three lines and a fourth call: null marks the end, which an empty line could not, being valid
  // content.
  for (int i = 0; i < 4; ++i)
    got.push_back(call("read_text_file_lines_next", {{"rid", lines.value()}}).value());
  EXPECT_EQ(got, (std::vector<json>{"# A", "line two", "third", nullptr}));

  // The position is shared by the calls on this id. The write leaves it at 4, so the seek to 1 is
  // needed before the read can return "bc", which is "YmM=" in base64.
  const auto rid = call(
      "open", {{"path", data_ + "/c.txt"}, {"options", {{"write", true}, {"read", true}, {"create", true}}}});
  ASSERT_TRUE(rid.is_ok()) << rid.error_message();
  EXPECT_EQ(call("write", {{"rid", rid.value()}, {"data", {'a', 'b', 'c', 'd'}}}).value(), 4);
  EXPECT_EQ(call("seek", {{"rid", rid.value()}, {"offset", 1}, {"whence", 0}}).value(), 1);
  EXPECT_EQ(call("read", {{"rid", rid.value()}, {"len", 2}}).value(), "YmM=");
  EXPECT_EQ(call("fstat", {{"rid", rid.value()}}).value().at("size"), 4);
  // Cuts "abcd" down to "a", which the read by path further down confirms.
  ASSERT_TRUE(call("ftruncate", {{"rid", rid.value()}, {"len", 1}}).is_ok());
  EXPECT_TRUE(files_->close(rid.value().get<std::uint32_t>()));
  // After the close the id is dead, and using it gives an error that names it.
  EXPECT_EQ(call("read", {{"rid", rid.value()}, {"len", 1}}).error_message(),
            "resource id " + rid.value().dump() + " is invalid");
  EXPECT_EQ(call("read_text_file", {{"path", data_ + "/c.txt"}}).value(), "a");

  // An id past 32 bits is refused, never cut down to the id of another open file.
  const auto kept = call("open", {{"path", data_ + "/c.txt"}});
  ASSERT_TRUE(kept.is_ok()) << kept.error_message();
  // Adding 2^32 leaves the low 32 bits the same, so an id cut to 32 bits would read c.txt here
  // instead of failing.
  const std::uint64_t alias = kept.value().get<std::uint64_t>() + (std::uint64_t{1} << 32);
  EXPECT_EQ(call("read", {{"rid", alias}, {"len", 1}}).error_message(),
            "invalid args `rid`: expected a resource id");
  // The refused id did the open file no harm: "YQ==" is its single byte "a".
  EXPECT_EQ(call("read", {{"rid", kept.value()}, {"len", 1}}).value(), "YQ==");

  // The data folder may be removed whole, since its scope covers whatever it holds. Renaming it is
  // another matter, as the next test shows.
  ASSERT_TRUE(call("remove", {{"path", data_}, {"options", {{"recursive", true}}}}).is_ok());
  EXPECT_FALSE(fs::exists(data_));
  // A missing path inside the scope answers false; an error is kept for paths outside it.
  EXPECT_EQ(call("exists", {{"path", data_}}).value(), false);
}

TEST_F(ScopedFs, RenamesNeverWidenTheScopeNorMoveItsFolders) {
  fs::create_directories(docs_ + "/private");
  std::ofstream(docs_ + "/private/secret.md") << "s";
  fs::create_directories(data_ + "/notes");
  std::ofstream(data_ + "/notes/n.md") << "n";
  fs::create_directories(data_ + "/empty");
  struct Case {
    std::string from, to, error;  // empty error: the move succeeds
  };
  // Both ends count. Moving private into the data folder would make its secret readable, and
  // moving notes into Documents would put n.md too deep to be reached again. The scope's own
  // folders stay put. The refused notes move must leave the folder there for the next row to
  // rename, and an empty folder may go since nothing in it changes sides.
  const Case cases[] = {
      {docs_ + "/private", data_ + "/stolen",
       "forbidden path: " + docs_ + "/private (it holds " + docs_ + "/private/secret.md)"},
      {docs_, data_ + "/docs", "forbidden path: " + docs_ + " (a scope folder)"},
      {data_, docs_ + "/data", "forbidden path: " + data_ + " (a scope folder)"},
      {data_ + "/notes", docs_ + "/notes",
       "forbidden path: " + docs_ + "/notes (it would hold " + docs_ + "/notes/n.md)"},
      {data_ + "/notes", data_ + "/kept", ""},
      {data_ + "/empty", docs_ + "/empty", ""},
  };
  for (const auto& c : cases) {
    const auto r = call("rename", {{"oldPath", c.from}, {"newPath", c.to}});
    EXPECT_EQ(r.is_ok() ? "" : r.error_message(), c.error) << c.from << " -> " << c.to;
  }
  // A refused move must also leave its source complete.
  EXPECT_TRUE(fs::exists(docs_ + "/private/secret.md"));
  EXPECT_TRUE(fs::exists(data_ + "/kept/n.md"));
  EXPECT_TRUE(fs::is_directory(docs_));
}

TEST_F(ScopedFs, ModesAreHeldToReadAndWriteBits) {
  ASSERT_TRUE(call("mkdir", {{"path", data_}}).is_ok());
  // The modes ask for setuid, setgid and sticky bits on top of ordinary ones, singly and together.
  const std::pair<std::string, int> cases[] = {
      {"write_text_file", 04755}, {"write_file", 02777}, {"open", 01777}, {"mkdir", 07755}};
  for (const auto& [command, mode] : cases) {
    const std::string path = data_ + "/" + command;
    // One set of arguments serves the four commands; only the data differs, as write_file takes a
    // list of bytes and the text command takes text.
    json args = {{"path", path},
                 {"data", command == "write_file" ? json::array({1}) : json("x")},
                 {"options", {{"mode", mode}, {"create", true}, {"write", true}}}};
    ASSERT_TRUE(call(command, args).is_ok()) << command;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A folder needs its execute bits to be entered, a file made by the page does not: 04755 may
    // come out as 0644 at most.
    const mode_t allowed = command == "mkdir" ? 0777 : 0666;
    EXPECT_EQ(st.st_mode & 07000, 0U) << command;
    // Looks for bits beyond the permitted ones and does not ask for an exact mode, because the
    // process umask may clear more.
    EXPECT_EQ(st.st_mode & ~allowed & 07777, 0U) << command;
  }
}

TEST_F(ScopedFs, ListingsShowOnlyWhatTheScopeAdmits) {
  fs::create_directories(docs_ + "/sub/inner");
  // Documents/sub may be listed, being a direct child, but its entries lie one level too deep.
  // They are left out without an error, so the list is empty.
  const auto listed = call("read_dir", {{"path", docs_ + "/sub"}});
  ASSERT_TRUE(listed.is_ok()) << listed.error_message();
  EXPECT_EQ(listed.value(), json::array());
  std::vector<std::string> top;
  const auto documents = call("read_dir", {{"path", docs_}});
  ASSERT_TRUE(documents.is_ok()) << documents.error_message();
  for (const auto& e : documents.value()) top.push_back(e.at("name"));
  // A directory has no fixed order, so the names are sorted before they are compared.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"a.md", "sub"}));
}

TEST_F(ScopedFs, ReadsAreBoundedWithClearErrors) {
  // Writes one byte and then stretches the file, so it reports its full size without that much
  // data being written.
  const auto sparse = [](const std::string& path, std::uintmax_t size) {
    std::ofstream(path).put('x');
    fs::resize_file(path, size);
  };
  // One MiB over the limit for a whole read; the next file is one byte over the limit for a line
  // and has no newline in it.
  sparse(docs_ + "/huge.bin", std::uintmax_t{65} * 1024 * 1024);
  sparse(docs_ + "/long-line.txt", std::uintmax_t{1024} * 1024 + 1);
  std::ofstream(docs_ + "/short.txt") << "abc";
  const std::string large =
      "failed to read " + docs_ +
      "/huge.bin: the file is larger than 64 MiB; read it in parts through open and read";
  EXPECT_EQ(call("read_file", {{"path", docs_ + "/huge.bin"}}).error_message(), large);
  EXPECT_EQ(call("read_text_file", {{"path", docs_ + "/huge.bin"}}).error_message(), large);

  const auto lines = call("read_text_file_lines", {{"path", docs_ + "/long-line.txt"}});
  // Opening the reader succeeds, since the length of a line shows only once it is read.
  ASSERT_TRUE(lines.is_ok());
  EXPECT_EQ(call("read_text_file_lines_next", {{"rid", lines.value()}}).error_message(),
            "failed to read line: longer than 1 MiB");

  // A length far past the file allocates no more than a whole read may.
  const auto rid = call("open", {{"path", docs_ + "/short.txt"}});
  ASSERT_TRUE(rid.is_ok());
  // Asks for 2^50 bytes of a three-byte file and gets the three, so the length is an upper bound
  // and not a promise.
  EXPECT_EQ(call("read", {{"rid", rid.value()}, {"len", std::int64_t{1} << 50}}).value(), "YWJj");
}

TEST_F(ScopedFs, AFolderSwappedForALinkMeanwhileLeadsNoCommandOutside) {
  // The page works in a folder of its own; meanwhile the folder keeps being swapped for a link to a
  // folder outside the scope, so some commands are checked on the folder and carried out on the link.
  const std::string box = data_ + "/box";
  // Beside Documents in the home, where no entry of the scope reaches.
  const std::string outside = home_ + "/outside";
  fs::create_directories(box);
  fs::create_directories(outside);
  for (const char* name : {"victim", "kept"}) std::ofstream(outside + "/" + name) << "outside";
  std::atomic<bool> done = false;
  // One round moves the folder away, puts the link in its place, removes the link and moves the
  // folder back. The error codes keep a step that collides with a command from throwing, which in
  // a thread would end the program.
  std::thread swapper([&] {
    while (!done) {
      std::error_code ec;
      fs::rename(box, box + "-real", ec);
      fs::create_directory_symlink(outside, box, ec);
      // Removes the link itself and leaves the folder it points to alone.
      fs::remove(box, ec);
      fs::rename(box + "-real", box, ec);
    }
  });
  // Whether a call succeeds depends on the moment it falls in, so the results are dropped and only
  // the outside folder is judged. The many rounds are there to hit the gap between check and
  // action.
  for (int i = 0; i < 3000; ++i) {
    (void)call("write_text_file", {{"path", box + "/victim"}, {"data", "inside"}});
    (void)call("truncate", {{"path", box + "/victim"}, {"len", 0}});
    (void)call("copy_file", {{"fromPath", box + "/victim"}, {"toPath", box + "/copy"}});
    (void)call("rename", {{"oldPath", box + "/victim"}, {"newPath", box + "/moved"}});
    (void)call("remove", {{"path", box + "/kept"}});
    (void)call("remove", {{"path", box + "/moved"}});
    (void)call("mkdir", {{"path", box + "/made"}});
  }
  // Has to come before the join, or the swapper would loop on and the join would wait for good.
  done = true;
  swapper.join();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(outside)) names.insert(entry.path().filename());
  // An exact set catches both directions: "copy", "moved" or "made" would show something written
  // outside, and a missing name something removed or renamed there.
  EXPECT_EQ(names, (std::set<std::string>{"kept", "victim"}));
  for (const char* name : {"victim", "kept"}) {
    std::ifstream in(outside + "/" + name);
    // The names alone would not show a write or a truncate that went through the link; the
    // contents do.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside") << name;
  }
}

TEST_F(ScopedFs, OneLineReaderReadFromManyThreadsGivesWholeLines) {
  constexpr int kLines = 4000;
  {
    // The inner block closes the stream, so the last lines are on disk before the reader opens the
    // file.
    std::ofstream out(docs_ + "/many.txt");
    for (int i = 0; i < kLines; ++i)
      out << "line-" << std::string(40, static_cast<char>('a' + i % 26)) << i << "\n";
  }
  const auto rid = call("read_text_file_lines", {{"path", docs_ + "/many.txt"}});
  ASSERT_TRUE(rid.is_ok());
  std::mutex mutex;
  std::set<std::string> seen;
  std::vector<std::string> torn;
  std::vector<std::thread> readers;
  for (int t = 0; t < 6; ++t) {
    // The six threads use one resource id and so compete for the same position in the file.
    readers.emplace_back([&] {
      while (true) {
        const auto line = call("read_text_file_lines_next", {{"rid", rid.value()}});
        // An error ends the thread without a word, but the lines it leaves unread would be missing
        // from the count at the end.
        if (!line.is_ok() || line.value().is_null()) return;
        const std::string text = line.value().get<std::string>();
        // Taken after the call, so the reads themselves do overlap; the lock guards just `seen`
        // and `torn`.
        std::lock_guard lock(mutex);
        const std::size_t digits = text.find_first_of("0123456789");
        // The order matters: the position of the first digit is checked before stoi, which throws
        // on text that does not start with a number.
        const bool whole = text.starts_with("line-") && digits == 45 &&
                           text[5] == static_cast<char>('a' + std::stoi(text.substr(45)) % 26);
        // A failed insert means the same line was handed out twice, which counts as torn too.
        if (!whole || !seen.insert(text).second) torn.push_back(text);
      }
    });
  }
  for (auto& r : readers) r.join();
  EXPECT_TRUE(torn.empty()) << torn.size() << " torn, first: " << (torn.empty() ? "" : torn.front());
  // With no duplicates and no torn lines, a full count means that no line was lost between the
  // threads.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLines));
}

}  // namespace
}  // namespace qm
