/*
 * Checks how a path is turned into an open parent folder plus an item name, so that later steps
 * need not trust the path again. open() walks from the scan root without following links and
 * records each folder on the way; openExternal() opens a parent outside any root. The tests swap
 * folders, count open descriptors and rename items into place to show that a target stays tied to
 * the folders it opened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "Quorrel/actions/FilesystemActionTarget.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::openDescriptorCount;
using testing::TemporaryDirectory;

// Data/{top, a/b/item, a/b/link -> elsewhere, outlink -> Data2}, Data2/x beside it.
class FilesystemActionTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makeDirectory(scratch / "Data");
    testing::makeDirectory(scratch / "Data/a");
    testing::makeDirectory(scratch / "Data/a/b");
    // The name starts with that of the root, so a plain prefix comparison of the paths would take
    // it for part of the root.
    testing::makeDirectory(scratch / "Data2");
    scratch.writeFile("Data/top", "top");
    scratch.writeFile("Data/a/b/item", "item");
    scratch.writeFile("Data2/x", "x");
    ASSERT_EQ(symlink("/nowhere", (scratch / "Data/a/b/link").c_str()), 0);
    // Leads to a real folder that has an `x`. Refusing `outlink/x` is therefore due to the link
    // and not to a missing file.
    ASSERT_EQ(symlink((scratch / "Data2").c_str(), (scratch / "Data/outlink").c_str()), 0);
  }

  std::string root() const { return scratch / "Data"; }

  TemporaryDirectory scratch;
};

TEST_F(FilesystemActionTargetTest, RefusesTheRootItselfAndWhatLiesOutsideItWithoutLeaking) {
  struct Case {
    std::string target;
    ActionErrorCode code;
  };
  const std::vector<Case> cases{
      {root(), ActionErrorCode::targetIsScanRoot},
      {root() + "/", ActionErrorCode::targetIsScanRoot},
      {scratch / "Data2/x", ActionErrorCode::pathOutsideRoot},  // a sibling whose name extends the root's
      {root() + "/../Data2/x", ActionErrorCode::pathOutsideRoot},
      {root() + "/missing/x", ActionErrorCode::pathOutsideRoot},
      {root() + "/top/x", ActionErrorCode::pathOutsideRoot},  // a file on the way
      {root() + "/outlink/x", ActionErrorCode::pathOutsideRoot},  // a link on the way is never followed
  };
  const std::size_t before = openDescriptorCount(scratch.path());
  for (const Case& testCase : cases) {
    const auto target = FilesystemActionTarget::open(root(), testCase.target);
    ASSERT_FALSE(target.has_value()) << testCase.target;
    EXPECT_EQ(target.error().code, testCase.code) << testCase.target;
    // The path comes back unnormalised, with its trailing slash or `..`, so the caller recognises
    // its own input.
    EXPECT_EQ(target.error().path, testCase.target) << "the target as given";
    EXPECT_EQ(target.error().root, root());
  }
  // A missing root is reported like a target outside it, not as an error of its own.
  const auto missingRoot = FilesystemActionTarget::open(scratch / "Gone", scratch / "Gone/x");
  ASSERT_FALSE(missingRoot.has_value());
  EXPECT_EQ(missingRoot.error().code, ActionErrorCode::pathOutsideRoot);
  // Some of these walks fail after the root was opened, so this shows that they close what they
  // had opened by then.
  EXPECT_EQ(openDescriptorCount(scratch.path()), before);
}

TEST_F(FilesystemActionTargetTest, WalksToTheParentRecordingEveryFolderOnTheWay) {
  const auto nested = FilesystemActionTarget::open(root(), root() + "/a/b/item");
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->itemName(), "item");
  // Just the folders between root and item: neither the root nor the item itself is listed.
  ASSERT_EQ(nested->ancestors().size(), 2u);
  EXPECT_EQ(nested->ancestors()[0].name, "a");
  EXPECT_EQ(nested->ancestors()[1].name, "b");
  EXPECT_EQ(nested->ancestors()[1].identity.inode, statPath(root() + "/a/b")->inode);
  EXPECT_EQ(nested->statItem()->size, 4u);
  EXPECT_TRUE(nested->verifyAncestors().has_value());

  const auto link = FilesystemActionTarget::open(root(), root() + "/a/b/link");
  ASSERT_TRUE(link.has_value());
  EXPECT_TRUE(link->statItem()->isSymbolicLink()) << "an item that is a link is handled as the link";

  // Directly in the root: no ancestors, and the parent is a second descriptor of the root.
  const auto direct = FilesystemActionTarget::open(root(), root() + "/top");
  ASSERT_TRUE(direct.has_value());
  EXPECT_TRUE(direct->ancestors().empty());
  // Two separate descriptors, so the parent can be handed over or closed without taking the root
  // along.
  EXPECT_NE(direct->parentDescriptor(), direct->rootDescriptor());
  struct stat parent {}, rootRecord {};
  ASSERT_EQ(fstat(direct->parentDescriptor(), &parent), 0);
  ASSERT_EQ(fstat(direct->rootDescriptor(), &rootRecord), 0);
  EXPECT_EQ(parent.st_ino, rootRecord.st_ino);
  EXPECT_EQ(direct->statItem()->size, 3u);
}

TEST_F(FilesystemActionTargetTest, AFolderOnTheWayReplacedByALinkIsNoLongerInsideTheRoot) {
  // Replaced before the walk: the walk refuses to follow the link.
  ASSERT_EQ(rename((root() + "/a").c_str(), (scratch / "moved").c_str()), 0);
  // Behind the link lies the same `a` with the same item, so resolving the path would still find
  // it. The walk has to refuse it all the same.
  ASSERT_EQ(symlink((scratch / "moved").c_str(), (root() + "/a").c_str()), 0);
  const auto target = FilesystemActionTarget::open(root(), root() + "/a/b/item");
  ASSERT_FALSE(target.has_value());
  EXPECT_EQ(target.error().code, ActionErrorCode::pathOutsideRoot);
}

TEST_F(FilesystemActionTargetTest, VerifyingNoticesFoldersOnTheWayThatWereReplacedButNotChangedContents) {
  const auto target = FilesystemActionTarget::open(root(), root() + "/a/b/item");
  ASSERT_TRUE(target.has_value());
  // Counted with the target open, to show at the end that the checks in between leave nothing
  // open, whether they succeed or fail.
  const std::size_t held = openDescriptorCount(scratch.path());

  scratch.writeFile("Data/a/new-entry");
  EXPECT_TRUE(target->verifyAncestors().has_value()) << "changed contents keep the folder's identity";

  // Moved away and replaced by a new folder of the same name and shape.
  ASSERT_EQ(rename((root() + "/a").c_str(), (scratch / "moved").c_str()), 0);
  testing::makeDirectory(root() + "/a");
  // Names and nesting are as before, so only the recorded identities can show that these are other
  // folders.
  testing::makeDirectory(root() + "/a/b");
  const auto replaced = target->verifyAncestors();
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), ActionError::pathOutsideRoot(root() + "/a/b/item", root()));

  // Replaced by a link to the original folder: the same inode lies behind it, but links are not followed.
  ASSERT_EQ(std::filesystem::remove_all(root() + "/a"), 2u);
  // The replacements `a` and `a/b` are gone, and the original folders still lie under `moved`.
  ASSERT_EQ(symlink((scratch / "moved").c_str(), (root() + "/a").c_str()), 0);
  EXPECT_FALSE(target->verifyAncestors().has_value());
  EXPECT_EQ(openDescriptorCount(scratch.path()), held);
}

TEST_F(FilesystemActionTargetTest, HandingOverTheParentLeavesOnlyTheRootToClose) {
  const std::size_t before = openDescriptorCount(scratch.path());
  // Declared outside the block so that it outlives the target it is taken from.
  FileDescriptor parent;
  {
    auto target = FilesystemActionTarget::open(root(), root() + "/a/b/item");
    ASSERT_TRUE(target.has_value());
    // The root and the parent. The folder `a`, passed on the way, is not kept open.
    EXPECT_EQ(openDescriptorCount(scratch.path()), before + 2);
    parent = target->takeParentDescriptor();
    // After the handover the target has no parent, and what depends on it fails softly: statItem()
    // gives no value.
    EXPECT_EQ(target->parentDescriptor(), -1);
    EXPECT_EQ(target->statItem(), std::nullopt);
  }
  // The target is gone and has closed its root; the parent now belongs to this test.
  EXPECT_EQ(openDescriptorCount(scratch.path()), before + 1);
  EXPECT_TRUE(statAt(parent.get(), "item").has_value()) << "the handed-over descriptor still works";
  parent.reset();
  EXPECT_EQ(openDescriptorCount(scratch.path()), before);
}

TEST_F(FilesystemActionTargetTest, RenamesIntoItsPlaceNeverReplaceAnItemThere) {
  // Nothing is at this path yet. A target can be opened all the same, as just its parent has to
  // exist.
  const auto free = FilesystemActionTarget::open(root(), root() + "/a/b/arrived");
  const auto occupied = FilesystemActionTarget::open(root(), root() + "/a/b/item");
  ASSERT_TRUE(free && occupied);

  // The result is an errno value, 0 for success. The refused rename leaves `Data2/x` where it is,
  // and the next one needs it there.
  EXPECT_EQ(occupied->renameExclusivelyFrom(scratch / "Data2/x"), EEXIST);
  EXPECT_EQ(statPath(root() + "/a/b/item")->size, 4u);
  EXPECT_EQ(free->renameExclusivelyFrom(scratch / "Data2/x"), 0);
  EXPECT_EQ(statPath(root() + "/a/b/arrived")->size, 1u);

  // Here the source is an open target too, not a path, so the rename goes from one opened parent
  // folder to another.
  const auto outside = FilesystemActionTarget::openExternal(scratch / "Data/top");
  const auto back = FilesystemActionTarget::open(root(), root() + "/a/top");
  ASSERT_TRUE(outside && back);
  EXPECT_EQ(back->renameExclusivelyFrom(*outside), 0);
  EXPECT_TRUE(statPath(root() + "/a/top").has_value());
  EXPECT_FALSE(statPath(root() + "/top").has_value());
}

TEST_F(FilesystemActionTargetTest, AnExternalTargetOpensItsParentAndHasNoAncestors) {
  const std::size_t before = openDescriptorCount(scratch.path());
  {
    const auto external = FilesystemActionTarget::openExternal(scratch / "Data2/./x");
    ASSERT_TRUE(external.has_value());
    // The `./` is gone: an external path is normalised before it is split into parent and name.
    EXPECT_EQ(external->targetPath(), scratch / "Data2/x");
    // Without a scan root the parent folder takes the place of the root.
    EXPECT_EQ(external->rootPath(), scratch / "Data2");
    EXPECT_EQ(external->itemName(), "x");
    EXPECT_TRUE(external->ancestors().empty());
    // No folders were recorded, so there is nothing that could have been replaced, and the check
    // succeeds.
    EXPECT_TRUE(external->verifyAncestors().has_value());
    // Links in the path are followed: the Trash may lie behind one.
    EXPECT_TRUE(FilesystemActionTarget::openExternal(root() + "/outlink/x").has_value());
  }
  const auto missing = FilesystemActionTarget::openExternal(scratch / "Gone/x");
  ASSERT_FALSE(missing.has_value());
  // Outside a root a missing parent means a missing target; open() would report the same situation
  // as pathOutsideRoot.
  EXPECT_EQ(missing.error(), ActionError::targetMissing(scratch / "Gone/x"));
  EXPECT_EQ(openDescriptorCount(scratch.path()), before);
}

}  // namespace
}  // namespace quorrel
