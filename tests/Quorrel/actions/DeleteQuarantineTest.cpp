/*
 * Checks the private folder into which an item is moved before it is deleted or trashed, and the
 * ways back out of it. The fixture makes the quarantine and stages the item, so most tests start
 * with the original name free and the item inside. They then disturb the parent, the quarantine or
 * the item and compare the answer of restoreItem() with the disk. The last tests cover how that
 * answer becomes an error and how a recovered item is named.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "Quorrel/actions/DeleteQuarantine.h"
#include "platform/fs/FilePath.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::openDescriptorCount;
using testing::TemporaryDirectory;
using Restoration = QuarantineRestoration;

// The quarantine reports resolved paths, while the temporary directory may be reached through a
// link. canonical() throws for a missing path, so it has to be called while the folder exists.
std::string canonicalPath(const std::string& path) { return std::filesystem::canonical(path).string(); }

bool quarantineExists(const std::string& path) { return statPath(path).has_value(); }

// Folder/item ("item"), staged into a fresh quarantine in Folder.
class DeleteQuarantineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makeDirectory(scratch / "Folder");
    item = scratch.writeFile("Folder/item", "item");
    // Captured before the staging rename, so restoreItem() can later tell this item from another
    // one under the same name.
    reviewed = ActionTargetPrecondition::capture(item);
    // `true` asks for the visible folder name, `false` for a hidden one. The empty descriptor
    // means that no open parent is handed over.
    auto made = DeleteQuarantine::make(item, true, FileDescriptor());
    ASSERT_TRUE(made.has_value());
    quarantine.emplace(std::move(*made));
    // 0 means success. From here on the item lies in the quarantine and its original path is free.
    ASSERT_EQ(quarantine->stageItem(), 0);
  }

  TemporaryDirectory scratch;
  std::string item;
  std::optional<ActionTargetPrecondition> reviewed;
  // Declared after `scratch` and so destroyed before it.
  std::optional<DeleteQuarantine> quarantine;
};

TEST_F(DeleteQuarantineTest, MakesAPrivateFolderBesideTheItem) {
  EXPECT_TRUE(quarantine->directoryName().starts_with("Quorrel Recovery "));
  EXPECT_EQ(quarantine->directoryName().size(), std::string("Quorrel Recovery ").size() + 36);
  EXPECT_EQ(quarantine->directoryPath(), scratch / "Folder/" + quarantine->directoryName());
  EXPECT_EQ(quarantine->itemPath(), quarantine->directoryPath() + "/item");
  EXPECT_EQ(quarantine->originalParentPath(), canonicalPath(scratch / "Folder"));
  // The mask drops the file type but keeps the set-id and sticky bits, so the folder has to have
  // exactly rwx for its owner and nothing else.
  EXPECT_EQ(statPath(quarantine->directoryPath())->mode & 07777, 0700u);
  EXPECT_TRUE(quarantine->statQuarantinedItem().has_value());
  EXPECT_FALSE(statPath(item).has_value());

  const auto hidden = DeleteQuarantine::make(scratch / "Folder/other", false, FileDescriptor());
  ASSERT_TRUE(hidden.has_value());
  EXPECT_TRUE(hidden->directoryName().starts_with(".quorrel-delete-"));
}

TEST_F(DeleteQuarantineTest, AFailedCreationLeavesNothingBehind) {
  // Whatever the fixture's quarantine holds open is part of this count as well as the last one, so
  // just the failed attempts can make a difference.
  const std::size_t before = openDescriptorCount(scratch.path());
  const auto missing = DeleteQuarantine::make(scratch / "Gone/item", true, FileDescriptor());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, ActionErrorCode::underlying);
  EXPECT_EQ(missing.error().cause->errorNumber, ENOENT);
  // A NUL would cut the name short and stage another item.
  const auto cut = DeleteQuarantine::make(scratch / "Folder/other" + '\0' + "x", true, FileDescriptor());
  // Adding the NUL as a char keeps it inside the std::string. Read as a C string the path would
  // end at `other`, a different item.
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().cause->errorNumber, EINVAL);

  // A parent descriptor handed over is closed on failure too.
  testing::makeDirectory(scratch / "Removed");
  // Opened while the folder still exists. Once it is removed, the descriptor stays valid, but
  // nothing can be created in it, which gives ENOENT.
  FileDescriptor removed(open((scratch / "Removed").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(rmdir((scratch / "Removed").c_str()), 0);
  const auto orphan = DeleteQuarantine::make(scratch / "Removed/item", true, std::move(removed));
  ASSERT_FALSE(orphan.has_value());
  EXPECT_EQ(orphan.error().cause->errorNumber, ENOENT);
  // The three failed results are still in scope here, so they hold no descriptor themselves.
  EXPECT_EQ(openDescriptorCount(scratch.path()), before);
}

TEST_F(DeleteQuarantineTest, MovesTheItemBackUnderItsOwnName) {
  EXPECT_EQ(quarantine->restoreItem(reviewed), Restoration{Restoration::Original{}});
  // The same inode as well as the same contents: the item was moved, not copied.
  EXPECT_TRUE(ActionTargetPrecondition::capture(item) == reviewed);
  EXPECT_FALSE(quarantineExists(quarantine->directoryPath())) << "the empty folder is removed";
}

TEST_F(DeleteQuarantineTest, AParentRenamedMeanwhileGetsTheItemBackWhereItNowIs) {
  // The quarantine lies in this folder and moves along with it, so the recorded paths are stale
  // now. The item goes back into the same folder, but as its path is a new one, the answer is
  // Recovered and not Original.
  ASSERT_EQ(rename((scratch / "Folder").c_str(), (scratch / "Renamed").c_str()), 0);
  EXPECT_EQ(quarantine->restoreItem(reviewed),
            Restoration{Restoration::Recovered{canonicalPath(scratch / "Renamed") + "/item"}});
  EXPECT_TRUE(statPath(scratch / "Renamed/item").has_value());
}

TEST_F(DeleteQuarantineTest, ANewItemUnderTheOriginalNameIsLeftAloneAndTheItemComesBackBesideIt) {
  scratch.writeFile("Folder/item", "newcomer");
  const Restoration result = quarantine->restoreItem(reviewed);
  const auto* recovered = std::get_if<Restoration::Recovered>(&result.value);
  ASSERT_NE(recovered, nullptr);
  const std::string name(lastPathComponent(recovered->path));
  EXPECT_TRUE(name.starts_with("Recovered ")) << name;
  EXPECT_TRUE(name.ends_with(" - item")) << name;
  // 36 is the length of a UUID such as the one in RecoveryItemNameTest. For this item that makes
  // 10 + 36 + 7 = 53 characters.
  EXPECT_EQ(name.size(), std::string("Recovered ").size() + 36 + std::string(" - item").size());
  EXPECT_TRUE(reviewed->matches(*statPath(recovered->path)));
  // "newcomer" has 8 bytes, the staged "item" has 4.
  EXPECT_EQ(statPath(item)->size, 8u) << "the newcomer is untouched";
}

TEST_F(DeleteQuarantineTest, AnItemThatLeftTheQuarantineIsReportedAtItsParent) {
  // With the item gone from the quarantine there is no telling where it went, so the original
  // parent is the one place that can be named.
  ASSERT_EQ(rename(quarantine->itemPath().c_str(), (scratch / "elsewhere").c_str()), 0);
  EXPECT_EQ(quarantine->restoreItem(reviewed),
            Restoration{Restoration::LocationUnknown{canonicalPath(scratch / "Folder")}});
  EXPECT_FALSE(statPath(item).has_value());
}

TEST_F(DeleteQuarantineTest, AnotherItemUnderTheNameInTheQuarantineIsNotMovedBack) {
  ASSERT_EQ(rename(quarantine->itemPath().c_str(), (scratch / "elsewhere").c_str()), 0);
  // Written straight into the quarantine, under the name where the staged item was.
  scratch.writeFile("Folder/" + quarantine->directoryName() + "/item", "impostor");
  EXPECT_EQ(quarantine->restoreItem(reviewed),
            Restoration{Restoration::LocationUnknown{canonicalPath(scratch / "Folder")}});
  EXPECT_FALSE(statPath(item).has_value());
  EXPECT_TRUE(statPath(quarantine->itemPath()).has_value()) << "the impostor stays, and so does its folder";

  // Without an expected identity whatever bears the name comes back.
  EXPECT_EQ(quarantine->restoreItem(std::nullopt), Restoration{Restoration::Original{}});
  // 8 bytes is "impostor", so the other file was moved. The refused attempt before had left the
  // quarantine usable.
  EXPECT_EQ(statPath(item)->size, 8u);
}

TEST_F(DeleteQuarantineTest, AnItemThatCannotBeMovedBackStaysInTheQuarantineWhereverItIs) {
  // The quarantine is moved out and its parent removed: there is no parent to move back into.
  ASSERT_EQ(rename(quarantine->directoryPath().c_str(), (scratch / "Kept").c_str()), 0);
  // Works because the rename above left the folder empty.
  ASSERT_EQ(rmdir((scratch / "Folder").c_str()), 0);
  // The path reported is where the quarantine lies now, not where it was made, so the item can be
  // found there.
  EXPECT_EQ(quarantine->restoreItem(reviewed), Restoration{Restoration::Failed{canonicalPath(scratch / "Kept")}});
  EXPECT_TRUE(statPath(scratch / "Kept/item").has_value());
}

TEST_F(DeleteQuarantineTest, TheFolderIsRemovedOnlyWhenEmptyAndStillTheOneMadeHere) {
  quarantine->removeDirectory();
  EXPECT_TRUE(quarantineExists(quarantine->directoryPath())) << "not empty";

  ASSERT_EQ(rename(quarantine->directoryPath().c_str(), (scratch / "Kept").c_str()), 0);
  // An empty folder under the recorded name. Being empty is not enough for removal; it also has to
  // be the folder that was made here, which now lies at `Kept`.
  testing::makeDirectory(quarantine->directoryPath());
  quarantine->removeDirectory();
  EXPECT_TRUE(quarantineExists(quarantine->directoryPath())) << "a folder made by someone else under the name";
}

TEST(QuarantineRestorationTest, TurnsWhereTheItemEndedUpIntoTheErrorReported) {
  // The error that made the rollback necessary. It is passed on just when the item is back in its
  // place; otherwise where the item ended up matters more and replaces it.
  const ActionError cause = ActionError::targetChanged("/d/a");
  EXPECT_EQ(Restoration{Restoration::Recovered{"/d/Recovered x - a"}}.rollbackError("/d/a", cause),
            ActionError::rollbackRecovered("/d/a", "/d/Recovered x - a"));
  EXPECT_EQ(Restoration{Restoration::Failed{"/d/Quorrel Recovery x"}}.rollbackError("/d/a", cause),
            ActionError::rollbackFailed("/d/a", "/d/Quorrel Recovery x"));
  EXPECT_EQ(Restoration{Restoration::LocationUnknown{"/d"}}.rollbackError("/d/a", cause),
            ActionError::rollbackLocationUnknown("/d/a", "/d"));
  EXPECT_EQ(Restoration{Restoration::Original{}}.rollbackError("/d/a", cause), cause);
}

TEST(RecoveryItemNameTest, KeepsTheEndOfALongNameCutBetweenCharacters) {
  const std::string uuid = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  // The prefix has 10 + 36 + 3 = 49 bytes. With at most 160 bytes of the old name that makes 209,
  // within the 255 bytes that Linux file systems commonly allow.
  const std::string prefix = "Recovered " + uuid + " - ";
  // Exactly at the limit, so nothing is cut.
  const std::string exact(160, 'n');
  EXPECT_EQ(recoveryItemName(exact, uuid), prefix + exact);

  const std::string ascii = std::string(140, 'a') + std::string(156, 'b') + ".txt";  // 300 bytes
  // 300 - 160 = 140, so the cut removes just the `a` part. Keeping the end rather than the start
  // saves the file extension.
  EXPECT_EQ(recoveryItemName(ascii, uuid), prefix + ascii.substr(140));

  std::string accented;  // 301 bytes: the 160-byte cut would fall inside an "é"
  for (int index = 0; index < 150; ++index) {
    accented += "\xC3\xA9";
  }
  accented += "a";
  // 301 - 160 = 141. Each "é" starts at an even offset, so 141 is its second byte, and the cut
  // moves on to 142. The result keeps 159 bytes.
  EXPECT_EQ(recoveryItemName(accented, uuid), prefix + accented.substr(142));

  // Still 301 bytes, but the first one makes the name invalid UTF-8. There are no character
  // borders to respect then, and the cut stays at 141 with the full 160 bytes kept.
  const std::string notUTF8 = "\xFF" + accented.substr(1);  // cut between bytes
  EXPECT_EQ(recoveryItemName(notUTF8, uuid), prefix + notUTF8.substr(141));
}

}  // namespace
}  // namespace quorrel
