/*
 * Checks at compile time that the logger takes only values marked public or private, and at run
 * time what it writes to standard error: the level, both logger names and the message, on a single
 * line.
 */
#include "platform/log/Logger.h"

#include <gtest/gtest.h>

#include <string>

namespace quorrel {
namespace {

// False, rather than a compile error, when the call to info is ill-formed, which lets the
// assertions below test for rejection.
template <typename... Args>
concept CanLog = requires(const Logger& logger, Args... args) { logger.info("{}", args...); };

static_assert(CanLog<PublicLogValue<int>>);
static_assert(CanLog<PrivateLogValue>);
static_assert(!CanLog<int>, "an unmarked value must not compile");
static_assert(!CanLog<std::string>, "an unmarked value must not compile");

std::string captured(const auto& logAction) {
  ::testing::internal::CaptureStderr();
  logAction();
  return ::testing::internal::GetCapturedStderr();
}

TEST(Logger, PrintsPublicValuesAndHidesPrivateOnes) {
  const Logger logger("org.quorrel.test", "scanner");
  const std::string path = "/home/someone/secret";
  const std::string line = captured([&] {
    logger.notice("opened {} with {:>3} entries, code={}", logPrivate(path), logPublic(7), logPublic("ok"));
  });
  // The width in {:>3} pads 7 with two spaces, which follow the one already in the format text.
  EXPECT_NE(line.find(" notice org.quorrel.test scanner: opened <private> with   7 entries, code=ok\n"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("secret"), std::string::npos);
  // The first newline is also the last character, so there is exactly one.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per event";
}

TEST(Logger, KeepsOneEventOnOneLine) {
  const Logger logger("org.quorrel.test", "scanner");
  const std::string line = captured([&] { logger.error("first\nsecond {}", logPublic(std::string("a\nb"))); });
  EXPECT_NE(line.find("error org.quorrel.test scanner: first\\nsecond a\\nb\n"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace quorrel
