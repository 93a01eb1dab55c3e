// Descriptors: the one retry of interrupted calls, whole writes and the descriptor's owner.
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace qm {
namespace {

TEST(RetryInterrupted, RepeatsOnlyWhatASignalInterrupted) {
  struct Case {
    std::vector<int> errors;  // errno of each failing attempt before the last one
    int last;                 // what the last attempt answers (-1 keeps the last errno)
    int calls;
    int answer;
  };
  const Case cases[] = {
      {{}, 5, 1, 5},
      {{EINTR, EINTR}, 3, 3, 3},
      {{EBADF}, 0, 1, -1},  // any other failure ends at once
      {{EINTR, EAGAIN}, 0, 2, -1},
  };
  for (const auto& c : cases) {
    int calls = 0;
    const int answer = retry_interrupted([&] {
      const auto i = static_cast<std::size_t>(calls++);
      if (i < c.errors.size()) {
        errno = c.errors[i];
        return -1;
      }
      return c.last;
    });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(WriteAll, WritesEveryByteOrSaysWhyNot) {
  const testing::TempHome home;
  const std::string path = home.path("out.bin");
  std::vector<std::uint8_t> bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    const auto written = write_all(fd.get(), bytes, "out.bin");
    ASSERT_TRUE(written.is_ok()) << written.error_message();
    EXPECT_TRUE(fd.close());
    EXPECT_FALSE(fd.valid());
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> back{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(back, bytes);

  UniqueFd read_only(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(read_only.valid());
  EXPECT_EQ(write_all(read_only.get(), bytes, "out.bin").error_message(),
            "failed to write out.bin: Bad file descriptor");
}

TEST(UniqueFd, ClosesOnceWhenMovedOrDestroyed) {
  int raw = -1;
  {
    UniqueFd first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = first.get();
    ASSERT_GE(raw, 0);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(second.get(), raw);
    EXPECT_NE(::fcntl(raw, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace qm
