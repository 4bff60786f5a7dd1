/*
 * Checks the record of an item's state that is captured at review time and compared with the disk
 * before an action. Two comparisons are tested side by side: matches() also notices a changed
 * item, while matchesIdentity() asks just whether it is still the same one. Each test captures or
 * builds a record, changes the disk or one field, and compares with a fresh stat.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Quorrel/actions/ActionTargetPrecondition.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using TargetKind = ActionTargetPrecondition::Kind;

// Links are not followed, as in capture(), so both sides describe the same item. If the stat
// fails, the test is marked as failed but goes on with an empty record, as a helper that returns a
// value cannot use ASSERT.
FileStat lstatRecord(const std::string& path) {
  const auto record = statPath(path, FollowLinks::no);
  EXPECT_TRUE(record.has_value()) << path;
  return record.value_or(FileStat{});
}

TEST(ActionTargetPreconditionTest, CapturesTheItemItselfNeverALinksTarget) {
  const TemporaryDirectory directory;
  const std::string file = directory.writeFile("file", "12345");
  ASSERT_EQ(symlink(file.c_str(), (directory / "link").c_str()), 0);
  testing::makeDirectory(directory / "folder");

  const auto ofFile = ActionTargetPrecondition::capture(file);
  const auto ofLink = ActionTargetPrecondition::capture(directory / "link");
  const auto ofFolder = ActionTargetPrecondition::capture(directory / "folder");
  ASSERT_TRUE(ofFile && ofLink && ofFolder);
  EXPECT_EQ(ofFile->kind, TargetKind::file);
  EXPECT_EQ(ofFile->logicalSize, 5);
  EXPECT_EQ(ofFile->linkCount, 1u);
  EXPECT_EQ(ofFile->filesystemGeneration, std::nullopt) << "Linux shows no inode generation";
  EXPECT_EQ(ofLink->kind, TargetKind::symbolicLink);
  EXPECT_NE(ofLink->inode, ofFile->inode);
  EXPECT_EQ(ofFolder->kind, TargetKind::directory);
  EXPECT_EQ(ActionTargetPrecondition::capture(directory / "missing"), std::nullopt);
  // A path that leads through a plain file counts as missing, like one with no item at its end.
  EXPECT_EQ(ActionTargetPrecondition::capture(directory / "file/below"), std::nullopt);
}

TEST(ActionTargetPreconditionTest, AFolderWithANewEntryChangedButIsStillTheSameFolder) {
  const TemporaryDirectory directory;
  testing::makeDirectory(directory / "folder");
  const auto reviewed = ActionTargetPrecondition::capture(directory / "folder");
  ASSERT_TRUE(reviewed);
  EXPECT_TRUE(reviewed->matches(lstatRecord(directory / "folder")));

  testing::makeDirectory(directory / "folder/new");  // new modification time and link count
  const FileStat now = lstatRecord(directory / "folder");
  EXPECT_FALSE(reviewed->matches(now));
  // This weaker check suits folders whose contents may change in the meantime; the full one would
  // refuse them.
  EXPECT_TRUE(reviewed->matchesIdentity(now));
}

TEST(ActionTargetPreconditionTest, AnItemMadeAfreshUnderTheSameNameIsAnotherItem) {
  const TemporaryDirectory directory;
  const std::string path = directory.writeFile("file", "abc");
  const auto reviewed = ActionTargetPrecondition::capture(path);
  ASSERT_TRUE(reviewed);
  // Renaming instead of deleting keeps the old inode in use, so the new file cannot be given the
  // same number. The rename may update the item's change time on Linux, which matches() has to
  // tolerate for the last check below.
  ASSERT_EQ(rename(path.c_str(), (directory / "old").c_str()), 0);
  directory.writeFile("file", "abc");

  const FileStat now = lstatRecord(path);
  EXPECT_FALSE(reviewed->matches(now));
  EXPECT_FALSE(reviewed->matchesIdentity(now));
  // The renamed original is still the reviewed item.
  EXPECT_TRUE(reviewed->matches(lstatRecord(directory / "old")));
}

TEST(ActionTargetPreconditionTest, KindAndGenerationDecideIdentity) {
  const TemporaryDirectory directory;
  const std::string path = directory.writeFile("file", "abc");
  const FileStat record = lstatRecord(path);
  // Made from the very record it is compared with, so a mismatch below can come only from the
  // field edited just before.
  auto reviewed = ActionTargetPrecondition::from(record);

  reviewed.kind = TargetKind::directory;
  EXPECT_FALSE(reviewed.matchesIdentity(record)) << "same inode, but not the kind reviewed";
  EXPECT_FALSE(reviewed.matches(record));
  reviewed.kind = TargetKind::other;
  EXPECT_TRUE(reviewed.matchesIdentity(record)) << "`other` accepts any type";

  // Starts again from the record, as `kind` is still the wildcard from above.
  reviewed = ActionTargetPrecondition::from(record);
  // Records here carry no generation, so any number would do; a set value that cannot be confirmed
  // counts as a mismatch.
  reviewed.filesystemGeneration = 7;
  EXPECT_FALSE(reviewed.matches(record)) << "a generation that no record here can confirm";
  EXPECT_FALSE(reviewed.matchesIdentity(record));
}

}  // namespace
}  // namespace quorrel
