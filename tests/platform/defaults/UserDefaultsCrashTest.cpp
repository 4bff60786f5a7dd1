#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/scanner/ChildProcess.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/fs/TemporaryDirectory.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

constexpr std::size_t kPayloadSize = 256 << 10;

// One value names its generation and fills a quarter megabyte with a byte that depends on it, so that a
// mix of two writes shows.
std::string payload(std::int64_t generation) {
  return std::to_string(generation) + ":" + std::string(kPayloadSize, static_cast<char>('a' + generation % 26));
}

std::int64_t generationOf(const std::string& payload) { return std::stoll(payload.substr(0, payload.find(':'))); }

UserDefaultsStorage storageIn(const std::string& directory) {
  return {directory, &Clock::system(), std::chrono::milliseconds(1)};
}

// In the child: writes ever newer generations, each a large payload that must match its number,
// until the parent kills it.
[[noreturn]] void writeGenerationsUntilKilled(const std::string& directory) {
  auto defaults = UserDefaults::open("crash", storageIn(directory));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const auto stored = defaults->stringValue("payload");
  for (std::int64_t generation = stored ? generationOf(*stored) + 1 : 1; std::chrono::steady_clock::now() < giveUp;
       ++generation) {
    defaults->set("payload", payload(generation));
    defaults->synchronize();
  }
  testing::finishChild();
}

// The generation of a complete, consistent file; fails the test for anything torn.
std::int64_t generationOnDisk(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto json = parseJson(text.str());
  EXPECT_TRUE(json.has_value()) << "the file is torn (" << text.str().size() << " bytes)";
  if (!json) {
    return -1;
  }
  const std::string stored = json->at("payload").at("string").get<std::string>();
  const std::int64_t generation = generationOf(stored);
  EXPECT_EQ(stored, payload(generation));
  return generation;
}

ino_t inodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(UserDefaultsCrash, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
  if (auto directory = testing::childArgument()) {
    writeGenerationsUntilKilled(*directory);
  }
  testing::TemporaryDirectory directory;
  const std::string path = directory / "crash.json";
  std::int64_t lastGeneration = 0;
  for (int kill = 0; kill < 6; ++kill) {
    const ino_t before = inodeOf(path);
    const pid_t child = testing::startCurrentTestInChild(directory.path());
    ASSERT_GT(child, 0);
    // Each save renames a new file into place: wait until this child has saved once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The file system may give a later save the freed inode again: judge by what the wait saw.
    ino_t seen = before;
    while ((seen = inodeOf(path)) == before && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(seen, before) << "the child saved nothing within a minute";
    // Kill at a different moment of the write cycle each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";

    const std::int64_t generation = generationOnDisk(path);
    EXPECT_GE(generation, lastGeneration) << "a saved generation was lost";
    lastGeneration = generation;
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
  }
  EXPECT_GE(lastGeneration, 6) << "the children wrote too little to test anything";
  const auto reopened = UserDefaults::open("crash", storageIn(directory.path()))->stringValue("payload");
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(generationOf(*reopened), lastGeneration);
}

}  // namespace
}  // namespace quorrel
