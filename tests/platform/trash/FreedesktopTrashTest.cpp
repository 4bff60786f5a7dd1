#include "platform/trash/FreedesktopTrash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/fs/FileStat.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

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
  testing::makeDirectory(dataHome + "/Trash/info", 0700);
  const std::string stale = dataHome + "/Trash/info/a b.2.trashinfo";
  std::ofstream(stale) << "stale";

  const auto firstTrashed = trash.moveToTrash(first, "/recorded/a b");
  ASSERT_TRUE(firstTrashed) << firstTrashed.error().message();
  EXPECT_EQ(*firstTrashed, dataHome + "/Trash/files/a b");
  EXPECT_FALSE(statPath(first));
  EXPECT_EQ(trashFileText(*firstTrashed), "first");
  const std::string info = trashFileText(dataHome + "/Trash/info/a b.trashinfo");
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=/recorded/a%20b\n"
                                                "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;

  ASSERT_EQ(rename(second.c_str(), first.c_str()), 0);
  const auto secondTrashed = trash.moveToTrash(first, first);
  ASSERT_TRUE(secondTrashed);
  EXPECT_EQ(*secondTrashed, dataHome + "/Trash/files/a b.3");
  EXPECT_EQ(trashFileText(*secondTrashed), "second");
  EXPECT_EQ(trashFileText(stale), "stale");

  FreedesktopTrash::forgetTrashedItem(*firstTrashed);
  EXPECT_FALSE(statPath(dataHome + "/Trash/info/a b.trashinfo"));
  EXPECT_TRUE(statPath(dataHome + "/Trash/info/a b.3.trashinfo"));
}

TEST(FreedesktopTrashTest, AMissingItemLeavesNoInfoFile) {
  TemporaryDirectory scratch;
  const FreedesktopTrash trash(scratch / "data", ::getuid());
  const auto trashed = trash.moveToTrash(scratch / "staged/missing", scratch / "missing");
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(), FileError::fromErrno(ENOENT, "move to the Trash", scratch / "missing"));
  EXPECT_FALSE(statPath(scratch / "data/Trash/info/missing.trashinfo"));
}

TEST(FreedesktopTrashTest, InfoTextPercentEncodesEverythingButUnreservedBytesAndSlashes) {
  const Timestamp noon = std::chrono::sys_days(std::chrono::year(2026) / 3 / 1) + std::chrono::hours(12);
  const std::string text = FreedesktopTrash::trashInfoText("/home/u/a b%/\xC3\xBC\x01-_.~x", noon);
  EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=/home/u/a%20b%25/%C3%BC%01-_.~x\nDeletionDate=2026-0")) << text;
}

}  // namespace
}  // namespace quorrel
