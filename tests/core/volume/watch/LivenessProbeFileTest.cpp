/*
 * Checks where the probe file is written below a root and that nothing of it remains.
 * writeAndRemove() answers with a variant: Written names the path used and any folder made for it,
 * and NoWritableLocation says that no place would do. The folder .TemporaryItems comes first and
 * is made when missing; the root itself is used when that folder is a link or belongs to someone
 * else. The tests work on real temporary directories, so links, permissions and owners come from
 * the file system.
 */
#include "core/volume/watch/LivenessProbeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

constexpr char kProbeName[] = ".quorrel-probe-test";

// Counts direct entries, hidden ones and links included. The iterator throws when the folder
// cannot be opened, so a count of 0 also proves that the folder exists.
std::size_t entryCount(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(LivenessProbeFileTest, WritesIntoAnExistingTemporaryItemsFolderAndLeavesNothing) {
  TemporaryDirectory root;
  fs::create_directory(fs::path(root.path()) / ".TemporaryItems");
  const auto result = LivenessProbeFile::writeAndRemove(root.path(), kProbeName);
  const auto* written = std::get_if<LivenessProbeFile::Written>(&result);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->itemPath, (fs::path(root.path()) / ".TemporaryItems" / kProbeName).string());
  // Set just when the call made the folder itself; here it was there before.
  EXPECT_FALSE(written->createdDirectoryPath.has_value());
  EXPECT_EQ(entryCount(fs::path(root.path()) / ".TemporaryItems"), 0U);
}

TEST(LivenessProbeFileTest, MakesTheTemporaryItemsFolderWhenMissingAndRemembersIt) {
  TemporaryDirectory root;
  const auto result = LivenessProbeFile::writeAndRemove(root.path(), kProbeName);
  const auto* written = std::get_if<LivenessProbeFile::Written>(&result);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->createdDirectoryPath, (fs::path(root.path()) / ".TemporaryItems").string());
  EXPECT_EQ(written->itemPath, (fs::path(root.path()) / ".TemporaryItems" / kProbeName).string());
  // The file is gone again, but the folder made for it stays.
  EXPECT_EQ(entryCount(fs::path(root.path()) / ".TemporaryItems"), 0U);
}

TEST(LivenessProbeFileTest, APlantedLinkIsNeverFollowed) {
  TemporaryDirectory root;
  TemporaryDirectory elsewhere;
  fs::create_directory_symlink(fs::path(elsewhere.path()), fs::path(root.path()) / ".TemporaryItems");
  // A link at the file's own name too, should the folder check ever be bypassed.
  fs::create_symlink(fs::path(elsewhere.path()) / "victim", fs::path(elsewhere.path()) / kProbeName);
  const auto result = LivenessProbeFile::writeAndRemove(root.path(), kProbeName);
  const auto* written = std::get_if<LivenessProbeFile::Written>(&result);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->itemPath, (fs::path(root.path()) / kProbeName).string());
  // exists() follows links, so a file created through the planted link would show up here.
  EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "victim"));
  // The one entry is the planted link: it was neither removed nor joined by a probe file.
  EXPECT_EQ(entryCount(fs::path(elsewhere.path())), 1U);
  EXPECT_TRUE(fs::is_symlink(fs::path(root.path()) / ".TemporaryItems"));

  // A root that is itself a link is no probe location.
  fs::create_directory_symlink(fs::path(elsewhere.path()), fs::path(root.path()) / "linked-root");
  // Falling back is no help here, since the root is the link.
  EXPECT_TRUE(std::holds_alternative<LivenessProbeFile::NoWritableLocation>(
      LivenessProbeFile::writeAndRemove((fs::path(root.path()) / "linked-root").string(), kProbeName)));
}

TEST(LivenessProbeFileTest, AReadOnlyRootOrAForeignFolderIsNoProbeLocation) {
  TemporaryDirectory root;
  fs::permissions(fs::path(root.path()), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_TRUE(std::holds_alternative<LivenessProbeFile::NoWritableLocation>(
      LivenessProbeFile::writeAndRemove(root.path(), kProbeName)));
  // The failed attempt must not leave a .TemporaryItems folder behind either.
  EXPECT_EQ(entryCount(fs::path(root.path())), 0U);
  // Write permission is needed again for the folder made below and for removing the tree at the
  // end.
  fs::permissions(fs::path(root.path()), fs::perms::owner_write, fs::perm_options::add);

  if (geteuid() != 0) {
    return;  // only root can hand a folder to another user
  }
  fs::create_directory(fs::path(root.path()) / ".TemporaryItems");
  ASSERT_EQ(chown((fs::path(root.path()) / ".TemporaryItems").string().c_str(), 65534, 65534), 0);
  const auto result = LivenessProbeFile::writeAndRemove(root.path(), kProbeName);
  const auto* written = std::get_if<LivenessProbeFile::Written>(&result);
  ASSERT_NE(written, nullptr);
  // A folder owned by another user is passed over like a link, and the file goes directly into the
  // root.
  EXPECT_EQ(written->itemPath, (fs::path(root.path()) / kProbeName).string());
}

}  // namespace
}  // namespace quorrel
