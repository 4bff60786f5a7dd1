/*
 * Moves real files through FreedesktopTrash inside temporary directories and checks where they
 * land, what their info files record and when a move is refused. moveToTrash takes two paths, the
 * one where the item lies now and the one to record, so an item can be staged elsewhere before it
 * is trashed. The home Trash lies under the data home given to the constructor. The table-driven
 * test blocks it to reach the fallback, whose top directory comes from a callback.
 */
#include "platform/trash/FreedesktopTrash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "platform/fs/FileStat.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string trashFileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FreedesktopTrashTest, MovesItemsIntoTheHomeTrashBesideTheirInfoFiles) {
  TemporaryDirectory scratch;
  const std::string dataHome = scratch / "data";
  testing::makeDirectory(dataHome);
  const FreedesktopTrash trash(dataHome, ::getuid());
  const std::string first = scratch.writeFile("a b", "first");
  const std::string second = scratch.writeFile("a b2", "second");
  // A stale info file takes its name even without an item.
  testing::makeDirectory(dataHome + "/Trash");
  // These folders exist before the first move so that the stale file can be written; moveToTrash
  // has to accept them and still add files/ itself.
  testing::makeDirectory(dataHome + "/Trash/info", 0700);
  const std::string stale = dataHome + "/Trash/info/a b.2.trashinfo";
  std::ofstream(stale) << "stale";

  // Only `first` has to exist. The recorded path is just written to the info file, which is why a
  // made-up one will do.
  const auto firstTrashed = trash.moveToTrash(first, "/recorded/a b");
  ASSERT_TRUE(firstTrashed) << firstTrashed.error().message();
  EXPECT_EQ(*firstTrashed, dataHome + "/Trash/files/a b");
  EXPECT_FALSE(statPath(first));
  EXPECT_EQ(trashFileText(*firstTrashed), "first");
  const std::string info = trashFileText(dataHome + "/Trash/info/a b.trashinfo");
  // regex_match covers the whole text, so an extra line fails. The date is checked by its shape
  // alone, as it depends on when the test runs.
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=/recorded/a%20b\n"
                                                "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;

  // The first move freed this path, so the second item can take the same base name. "a b" is then
  // held by the first item and "a b.2" by the stale info file, which leaves "a b.3".
  ASSERT_EQ(rename(second.c_str(), first.c_str()), 0);
  const auto secondTrashed = trash.moveToTrash(first, first);
  ASSERT_TRUE(secondTrashed);
  EXPECT_EQ(*secondTrashed, dataHome + "/Trash/files/a b.3");
  EXPECT_EQ(trashFileText(*secondTrashed), "second");
  EXPECT_EQ(trashFileText(stale), "stale");

  // The argument is the item's path under files/, from which the info file is found. The info of
  // "a b.3" must survive although its name begins the same way.
  FreedesktopTrash::forgetTrashedItem(*firstTrashed);
  EXPECT_FALSE(statPath(dataHome + "/Trash/info/a b.trashinfo"));
  EXPECT_TRUE(statPath(dataHome + "/Trash/info/a b.3.trashinfo"));
}

TEST(FreedesktopTrashTest, AMissingItemLeavesNoInfoFile) {
  TemporaryDirectory scratch;
  const FreedesktopTrash trash(scratch / "data", ::getuid());
  // The error must name the second path, the one the user knows, and not the staged one.
  const auto trashed = trash.moveToTrash(scratch / "staged/missing", scratch / "missing");
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(), FileError::fromErrno(ENOENT, "move to the Trash", scratch / "missing"));
  EXPECT_FALSE(statPath(scratch / "data/Trash/info/missing.trashinfo"));
}

// An item under "volume/" taken for the top of its own file system, with the home Trash unusable
// (a file in its place), as when the data home lies on another file system.
TEST(FreedesktopTrashTest, AnItemAwayFromTheHomeTrashGoesToATrashAtTheTopOfItsFileSystem) {
  const std::string uid = std::to_string(::getuid());
  const auto stickyShared = [](const std::string& top) {
    testing::makeDirectory(top + "/.Trash");
    // chmod sets the mode exactly, whereas a mode given to mkdir is cut by the umask.
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& top)> prepare;
    std::optional<std::string> expectedTrash;  // under the top directory; none: refused
  };
  const Case cases[] = {
      {"a sticky shared .Trash gets a folder of the user's", stickyShared, ".Trash/" + uid},
      {"without a shared .Trash, the user's own", [](const std::string&) {}, ".Trash-" + uid},
      {"a shared .Trash that is not sticky is passed over",
       [](const std::string& top) { testing::makeDirectory(top + "/.Trash", 0777); }, ".Trash-" + uid},
      {"a link named .Trash is passed over, even to a sticky folder",
       [&](const std::string& top) {
         // The loop has already made elsewhere/, so the link leads to a folder that would qualify
         // if it were named directly.
         stickyShared(top + "/elsewhere");
         ASSERT_EQ(::symlink((top + "/elsewhere/.Trash").c_str(), (top + "/.Trash").c_str()), 0);
       },
       ".Trash-" + uid},
      {"a link planted as the user's folder in .Trash is passed over",
       [&](const std::string& top) {
         // The shared folder itself qualifies here, so the link in the user's place is the sole
         // reason to fall back.
         stickyShared(top);
         testing::makeDirectory(top + "/planted");
         ASSERT_EQ(::symlink((top + "/planted").c_str(), (top + "/.Trash/" + uid).c_str()), 0);
       },
       ".Trash-" + uid},
      {"refused when neither can be used",
       [&](const std::string& top) {
         // Plain files hold both names the user's folder could have, so neither can be created.
         stickyShared(top);
         std::ofstream(top + "/.Trash/" + uid) << "not a folder";
         std::ofstream(top + "/.Trash-" + uid) << "not a folder";
       },
       std::nullopt},
  };
  for (const Case& testCase : cases) {
    // A fresh directory per case keeps a trash folder made by one case from serving the next.
    TemporaryDirectory scratch;
    const std::string top = scratch / "volume";
    testing::makeDirectory(scratch / "data");
    scratch.writeFile("data/Trash", "not a folder");
    testing::makeDirectory(top);
    testing::makeDirectory(top + "/elsewhere");
    testing::makeDirectory(top + "/photos");
    const std::string item = scratch.writeFile("volume/photos/cat.jpg", "cat");
    testing::makeDirectory(top + "/staged");
    testCase.prepare(top);
    // The top is looked up for the staged path, where the item really lies, not for the recorded
    // one.
    const FreedesktopTrash trash(scratch / "data", ::getuid(), [&](const std::string& path) {
      EXPECT_EQ(path, top + "/staged/cat.jpg") << testCase.what;
      return std::optional<std::string>(top);
    });
    ASSERT_EQ(::rename(item.c_str(), (top + "/staged/cat.jpg").c_str()), 0);

    const auto trashed = trash.moveToTrash(top + "/staged/cat.jpg", item);
    if (!testCase.expectedTrash) {
      ASSERT_FALSE(trashed) << testCase.what;
      // A refusal reports EXDEV with the original path, and the item must not have moved.
      EXPECT_EQ(trashed.error(), FileError::fromErrno(EXDEV, "move to the Trash", item)) << testCase.what;
      EXPECT_TRUE(statPath(top + "/staged/cat.jpg")) << testCase.what << ": the item stays";
      continue;
    }
    ASSERT_TRUE(trashed) << testCase.what << ": " << trashed.error().message();
    // For uid 1000 and no shared .Trash this is volume/.Trash-1000, and the item lands in its
    // files/ folder.
    const std::string folder = top + "/" + *testCase.expectedTrash;
    EXPECT_EQ(*trashed, folder + "/files/cat.jpg") << testCase.what;
    EXPECT_EQ(trashFileText(*trashed), "cat") << testCase.what;
    // The info file holds the full path from before staging, not one relative to the top
    // directory.
    EXPECT_NE(trashFileText(folder + "/info/cat.jpg.trashinfo").find("Path=" + top + "/photos/cat.jpg\n"),
              std::string::npos)
        << testCase.what;
    const auto record = statPath(folder);
    ASSERT_TRUE(record) << testCase.what;
    EXPECT_EQ(record->mode & 0777, 0700u) << testCase.what << ": private to the user";
  }
}

TEST(FreedesktopTrashTest, InfoTextPercentEncodesEverythingButUnreservedBytesAndSlashes) {
  const Timestamp noon = std::chrono::sys_days(std::chrono::year(2026) / 3 / 1) + std::chrono::hours(12);
  // The two bytes of the UTF-8 letter are encoded one by one as %C3%BC, the percent sign becomes
  // %25 and the control byte %01.
  const std::string text = FreedesktopTrash::trashInfoText("/home/u/a b%/\xC3\xBC\x01-_.~x", noon);
  // The comparison stops at "2026-0" because noon UTC on 1 March may be a different hour or day in
  // the local time zone.
  EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=/home/u/a%20b%25/%C3%BC%01-_.~x\nDeletionDate=2026-0")) << text;
}

}  // namespace
}  // namespace quorrel
