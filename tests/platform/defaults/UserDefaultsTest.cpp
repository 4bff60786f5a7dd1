/*
 * Exercises a settings store that keeps one JSON file per domain in a folder. Sets change memory
 * at once and reach the file after a delay measured by the clock handed to open, or when
 * synchronize is called. Most tests therefore set, synchronize, and open the domain again to see
 * what the file really holds. The rest place damaged, odd or linked files at the domain's path
 * before opening, and check what is read, what is set aside as ".corrupt" and what is left
 * untouched.
 */
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dispatch/ManualClock.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::contentsOf;
using testing::TemporaryDirectory;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Gives each test an empty folder and a clock that stands still until the test advances it, so the
// one-second save delay never runs out by itself. The stores hold a pointer to that clock and are
// locals of the test bodies, so they are released before the fixture's members go.
class UserDefaultsTest : public ::testing::Test {
 protected:
  // Each call opens a new store over the same folder, so a second call sees what was saved and not
  // the first store's memory.
  std::shared_ptr<UserDefaults> open(std::string_view name = "domain") {
    return UserDefaults::open(name, UserDefaultsStorage{directory.path(), &clock, std::chrono::seconds(1)});
  }
  std::string pathOf(std::string_view name = "domain") const { return directory / (std::string(name) + ".json"); }

  TemporaryDirectory directory;
  ManualClock clock;
};

TEST_F(UserDefaultsTest, KeepsTypedValuesAcrossReopening) {
  {
    auto defaults = open();
    defaults->set("flag", true);
    defaults->set("count", 7);
    defaults->set("ratio", 0.5);
    defaults->set("name", std::string("caf\xE9", 4));
    defaults->set("gone", 1);
    // Removed before anything was saved, so the key must not turn up in the file either.
    defaults->remove("gone");
    EXPECT_TRUE(defaults->synchronize());
  }
  struct stat info {};
  ASSERT_EQ(stat(pathOf().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "settings are private to the user";

  auto reopened = open();
  EXPECT_EQ(reopened->boolValue("flag"), true);
  EXPECT_EQ(reopened->integerValue("count"), 7);
  EXPECT_EQ(reopened->doubleValue("ratio"), 0.5);
  EXPECT_EQ(reopened->stringValue("name"), std::string("caf\xE9", 4));
  EXPECT_EQ(reopened->object("gone"), std::nullopt);
  EXPECT_EQ(reopened->integerValue("flag"), std::nullopt) << "a Boolean is not an integer";
}

TEST_F(UserDefaultsTest, RegisteredValuesAreFallbacksThatAreNeverWritten) {
  auto defaults = open();
  defaults->registerDefaults({{"delay", 500}, {"flag", false}});
  defaults->set("flag", true);
  EXPECT_EQ(defaults->integerValue("delay"), 500);
  EXPECT_EQ(defaults->boolValue("flag"), true);
  // Removing the stored true uncovers the registered false; the key does not become absent.
  defaults->remove("flag");
  EXPECT_EQ(defaults->boolValue("flag"), false);
  // A stored value makes sure there is a file to search for "delay".
  defaults->set("other", 1);
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(contentsOf(pathOf()).find("delay"), std::string::npos);
}

TEST_F(UserDefaultsTest, ListsEveryKeyThatResolvesOnceAndNumbersEachStoreApart) {
  auto defaults = open();
  defaults->registerDefaults({{"delay", 500}, {"flag", false}});
  defaults->set("flag", true);
  defaults->set("name", "a");
  std::vector<std::string> keys = defaults->keys();
  // The order of keys is not part of what is tested. "flag" is both registered and set, yet must
  // be listed once.
  std::ranges::sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"delay", "flag", "name"}));

  auto again = open();
  EXPECT_NE(again->instanceNumber(), defaults->instanceNumber()) << "the same domain opened twice is two stores";
}

TEST_F(UserDefaultsTest, CoalescesABurstOfSetsIntoOneLaterWrite) {
  auto defaults = open();
  for (int frame = 0; frame < 100; ++frame) {
    defaults->set("frame", frame);
  }
  // The clock stood still during all the sets, so the delay of 1,000 ms ends exactly with the one
  // further millisecond below.
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_FALSE(exists(pathOf())) << "nothing is written before the delay";
  clock.advance(std::chrono::milliseconds(1));
  // The save now runs on the domain's own queue; synchronize waits behind it.
  EXPECT_TRUE(defaults->synchronize());
  // Frames run from 0 to 99, so the one write must hold the last value and not the one that
  // started the delay.
  EXPECT_EQ(open("domain")->integerValue("frame"), 99);
}

TEST_F(UserDefaultsTest, RemovingTheDomainDeletesItsFileAndKeepsRegistrations) {
  auto defaults = open();
  defaults->registerDefaults({{"fallback", 1}});
  defaults->set("stored", 2);
  ASSERT_TRUE(defaults->synchronize());
  defaults->removePersistentDomain();
  EXPECT_EQ(defaults->object("stored"), std::nullopt);
  EXPECT_EQ(defaults->integerValue("fallback"), 1);
  // Saving after the removal must not bring the file back, although a registered value still
  // resolves.
  defaults->synchronize();
  EXPECT_FALSE(exists(pathOf()));
}

TEST_F(UserDefaultsTest, SuitesLiveBesideEachOtherAndNamesStayInTheFolder) {
  auto standard = open("standard");
  auto suite = standard->openSuite("standard.Suite");
  ASSERT_NE(suite, nullptr);
  suite->set("only-here", true);
  ASSERT_TRUE(suite->synchronize());
  EXPECT_TRUE(exists(pathOf("standard.Suite")));
  EXPECT_EQ(standard->object("only-here"), std::nullopt);
  // The last name is given its length because a plain literal would end at the NUL and become the
  // valid name "a".
  for (std::string_view bad : {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../escape"), std::string_view("a/b"), std::string_view("a\0b", 3)}) {
    EXPECT_EQ(standard->openSuite(bad), nullptr) << bad;
  }
}

TEST_F(UserDefaultsTest, SetsAsideAFileThatCannotBeParsed) {
  // The text breaks off inside a value, so no entry can be recovered and the whole file is set
  // aside.
  const std::string damaged = "{\"flag\": {\"bool\": NaN";
  directory.writeFile("domain.json", damaged);
  auto defaults = open();
  EXPECT_EQ(defaults->object("flag"), std::nullopt);
  EXPECT_EQ(contentsOf(pathOf() + ".corrupt"), damaged) << "the damaged bytes are kept";
  // The damaged file is moved and not copied, which leaves the path free for the next save.
  EXPECT_FALSE(exists(pathOf()));
  defaults->set("flag", true);
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(open()->boolValue("flag"), true);
}

TEST_F(UserDefaultsTest, KeepsTheReadableEntriesOfAHandEditedFile) {
  const std::string edited = R"({"good": {"int": 3}, "bad": {"int": "three"}, "odd": {"colour": 1},
                                 "mistyped": {"int": 1}})";
  directory.writeFile("domain.json", edited);
  auto defaults = open();
  EXPECT_EQ(defaults->integerValue("good"), 3);
  EXPECT_EQ(defaults->object("bad"), std::nullopt);
  EXPECT_EQ(defaults->boolValue("mistyped"), std::nullopt) << "a well-formed value of another kind reads as absent";
  EXPECT_EQ(defaults->integerValue("mistyped"), 1);
  // The copy holds the whole file as it was edited, so the entries that were dropped can still be
  // looked up there.
  EXPECT_EQ(contentsOf(pathOf() + ".corrupt"), edited);
  // The readable values are written back cleanly.
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(defaults->synchronize());
  auto reopened = open();
  EXPECT_EQ(reopened->integerValue("good"), 3);
  // "three" stood only in the entry that was refused, so its absence shows that the file was
  // rewritten without any set by the caller.
  EXPECT_EQ(contentsOf(pathOf()).find("three"), std::string::npos);
}

TEST_F(UserDefaultsTest, NeverOverwritesAFileItCannotRead) {
  std::filesystem::create_directory(pathOf());  // reading it fails with "is a directory"
  auto defaults = open();
  defaults->set("flag", true);
  EXPECT_EQ(defaults->boolValue("flag"), true) << "the session goes on in memory";
  // The value is kept in memory, but false tells the caller that it did not reach a file.
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_EQ(defaults->filePath(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(pathOf()));
}

// Files a hostile or careless hand can leave at the domain's path: none may hang the open, take
// unbounded memory, or lose more settings than it must, and each is told once by loadProblem.
TEST_F(UserDefaultsTest, BoundsWhatItReadsAndTellsWhatItFound) {
  using Outcome = UserDefaultsLoadProblem::Outcome;
  // A readable entry comes first, so a case built on this text shows whether the rest of the file
  // survives: it is lost with the deep nesting, but kept beside the single bad string.
  const std::string kept = R"({"readOnly": {"bool": true}, )";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::optional<Outcome> outcome;  // none: read as it stood
    std::optional<bool> readOnly;
    bool damagedCopy;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Outcome::notRead,
       std::nullopt, false},
      {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
       Outcome::notRead, std::nullopt, false},
      {"a file of 17 MiB",
       [](const std::string& path) {
         // Growing the file pads it with zero bytes, so 17 MiB are reached without writing them.
         std::ofstream(path) << "{}";
         std::filesystem::resize_file(path, 17 * 1024 * 1024);
       },
       Outcome::reset, std::nullopt, true},
      {"5,000 nested arrays",
       [&](const std::string& path) {
         std::ofstream(path) << kept << R"("deep": )" << std::string(5'000, '[') << std::string(5'000, ']') << "}";
       },
       Outcome::reset, std::nullopt, true},
      {"one byte that is not UTF-8",
       [&](const std::string& path) { std::ofstream(path) << kept << "\"name\": {\"string\": \"caf\xE9\"}}"; },
       Outcome::partlyReset, true, true},
      {"a link to a regular file, as dot-file managers make",
       [&](const std::string& path) {
         std::ofstream(path + ".real") << kept << R"("name": {"string": "x"}})";
         ASSERT_EQ(::symlink((path + ".real").c_str(), path.c_str()), 0);
       },
       std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryDirectory folder;
    const std::string path = folder / "domain.json";
    c.make(path);
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so merely returning from here is part of the test.
    auto defaults = UserDefaults::open("domain", UserDefaultsStorage{folder.path(), &clock, std::chrono::seconds(1)});
    EXPECT_EQ(defaults->boolValue("readOnly"), c.readOnly);
    const auto problem = defaults->loadProblem();
    // Reduced to an optional outcome, so that no problem at all compares equal to a case that
    // expects none.
    EXPECT_EQ(problem ? std::optional(problem->outcome) : std::nullopt, c.outcome);
    if (problem) {
      EXPECT_EQ(problem->filePath, path);
      EXPECT_EQ(problem->damagedCopyPath, c.damagedCopy ? std::optional(path + ".corrupt") : std::nullopt);
      EXPECT_FALSE(problem->reason.empty());
    }
    EXPECT_EQ(exists(path + ".corrupt"), c.damagedCopy);
    if (c.outcome == Outcome::notRead) {
      EXPECT_EQ(defaults->filePath(), std::nullopt) << "what is not a regular file is never written over";
    }
  }
}

// A settings file that is a link (as dot-file managers make) is saved into the file it leads to:
// the link stays, and the new contents arrive whole through a temporary beside that file.
TEST_F(UserDefaultsTest, SavesThroughALinkIntoTheFileItLeadsTo) {
  struct Case {
    const char* what;
    std::function<void(const TemporaryDirectory& dotfiles, const std::string& path)> make;
    std::string target;  // in `dotfiles`
  };
  const Case cases[] = {
      {"a link to a file elsewhere",
       [](const TemporaryDirectory& dotfiles, const std::string& path) {
         dotfiles.writeFile("quorrel.json", R"({"flag": {"bool": false}})");
         ASSERT_EQ(::symlink((dotfiles / "quorrel.json").c_str(), path.c_str()), 0);
       },
       "quorrel.json"},
      {"a relative link to a relative link",
       [this](const TemporaryDirectory& dotfiles, const std::string& path) {
         dotfiles.writeFile("real.json", "{}");
         ASSERT_EQ(::symlink("real.json", (dotfiles / "alias.json").c_str()), 0);
         // A relative link is resolved from the folder that holds it, so the path is worked out
         // from the settings folder and not from the working directory.
         const std::string relative = std::filesystem::relative(dotfiles / "alias.json", directory.path());
         ASSERT_EQ(::symlink(relative.c_str(), path.c_str()), 0);
       },
       "real.json"},
      {"a link whose file does not exist yet",
       [](const TemporaryDirectory& dotfiles, const std::string& path) {
         ASSERT_EQ(::symlink((dotfiles / "new.json").c_str(), path.c_str()), 0);
       },
       "new.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryDirectory dotfiles;
    // All cases share the fixture's folder, and symlink fails if the name is taken. This removes
    // the previous case's link, not the file behind it.
    std::filesystem::remove(pathOf());
    c.make(dotfiles, pathOf());
    auto defaults = open();
    defaults->set("flag", true);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf())) << "the link is kept";
    // None of the targets held "true" beforehand, so finding it proves that the save reached the
    // file behind the link.
    EXPECT_NE(contentsOf(dotfiles / c.target).find("true"), std::string::npos);
    defaults.reset();
    EXPECT_EQ(open()->boolValue("flag"), true);
    for (const std::string& folder : {directory.path(), dotfiles.path()}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Finished files end in ".json", so a further dot after it marks a leftover, such as a
        // temporary or a ".corrupt" copy. Both folders are searched.
        EXPECT_EQ(entry.path().string().find(".json."), std::string::npos) << "left behind: " << entry.path();
      }
    }
  }
}

TEST_F(UserDefaultsTest, GoesOnInMemoryWhenTheFolderCannotBeWritten) {
  // A regular file stands where a parent folder is needed, so the storage folder can be neither
  // created nor opened.
  directory.writeFile("not-a-folder");
  auto defaults =
      UserDefaults::open("domain", UserDefaultsStorage{directory / "not-a-folder/Quorrel", &clock, {}});
  defaults->set("flag", true);
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_EQ(defaults->boolValue("flag"), true);
  defaults->set("flag", false);
  EXPECT_EQ(defaults->boolValue("flag"), false);
}

TEST_F(UserDefaultsTest, IsSafeToUseFromManyThreads) {
  // The system clock and a delay of 1 ms let timed saves run in between the sets and reads of the
  // threads.
  auto defaults =
      UserDefaults::open("domain", UserDefaultsStorage{directory.path(), &Clock::system(), std::chrono::milliseconds(1)});
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&, thread] {
      // Each thread has a key of its own, so it must read back exactly what it has just set,
      // whatever the others do.
      const std::string key = "key" + std::to_string(thread);
      for (int round = 0; round < 500; ++round) {
        defaults->set(key, round);
        EXPECT_EQ(defaults->integerValue(key), round);
        if (round % 100 == 0) {
          defaults->synchronize();
        }
      }
    });
  }
  // Destroying a jthread joins it, so all sets are finished before the last synchronize.
  threads.clear();
  ASSERT_TRUE(defaults->synchronize());
  auto reopened = open();
  for (int thread = 0; thread < 4; ++thread) {
    EXPECT_EQ(reopened->integerValue("key" + std::to_string(thread)), 499);
  }
}

}  // namespace
}  // namespace quorrel
