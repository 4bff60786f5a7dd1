/*
 * Checks volume queries and mount-table parsing, partly against the running Linux system and
 * partly on a fixed text. The live cases rely on /proc and /dev/shm being mounted and on
 * /no/such/path being absent, while the parser case touches no file system. A missing path gives a
 * "not_found" error from isVolumeLocal and mountContaining, but a plain nullopt from volumeUUID.
 */
#include "platform/fs/VolumeProperties.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/fs/MountInfo.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(VolumeProperties, DiskAndMemoryFileSystemsAreLocal) {
  EXPECT_EQ(isVolumeLocal("/"), true);
  EXPECT_EQ(isVolumeLocal("/dev/shm"), true);  // tmpfs
  const auto missing = isVolumeLocal("/no/such/path");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code(), "not_found");
}

TEST(VolumeProperties, DanglingLinkDescribesTheVolumeItLiesOn) {
  testing::TemporaryDirectory directory;
  const std::string link = directory / "link";
  // The target does not exist, so a lookup that followed the link would find nothing; both succeed
  // only if the link itself is examined.
  ASSERT_EQ(symlink("/no/such/target", link.c_str()), 0);
  EXPECT_TRUE(isVolumeLocal(link).has_value());
  EXPECT_TRUE(mountContaining(link).has_value());
}

TEST(VolumeProperties, VolumeUUIDIsAbsentForVirtualFileSystems) {
  EXPECT_EQ(volumeUUID("/proc"), std::nullopt);
  EXPECT_EQ(volumeUUID("/dev/shm"), std::nullopt);
  EXPECT_EQ(volumeUUID("/no/such/path"), std::nullopt);
  const auto root = volumeUUID("/");  // present or not, depending on the machine
  if (root) {
    EXPECT_FALSE(root->empty());
  }
}

TEST(MountInfo, FindsTheMountHoldingAPath) {
  const auto proc = mountContaining("/proc/self");
  ASSERT_TRUE(proc.has_value()) << proc.error().message();
  EXPECT_EQ(proc->fileSystemType, "proc");
  EXPECT_EQ(proc->mountPoint, "/proc");

  const auto root = mountContaining("/");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->mountPoint, "/");
  struct stat rootStatus {};
  ASSERT_EQ(lstat("/", &rootStatus), 0);
  EXPECT_EQ(root->device, rootStatus.st_dev);

  EXPECT_EQ(mountContaining("/no/such/path").error().code(), "not_found");
}

TEST(MountInfo, ParsesOptionalFieldsAndEscapedNames) {
  // Four of the six lines survive: the second has no fields to read and the fourth has x for a
  // major number, and neither ends the parse. The optional fields before the lone dash number two
  // (master:1 shared:2) or none. Octal escapes become single characters: \040 a space, \011 a tab,
  // \134 a backslash. The last line counts although no newline ends it.
  const std::string text =
      "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:2 - ext4 /dev/sda1 rw,errors=continue\n"
      "not a mount line\n"
      "37 36 0:45 / /srv rw - nfs4 server:/export rw\n"
      "38 36 x:1 / /bad rw - ext4 /dev/sdb rw\n"
      "39 36 0:46 / /tabs\\011and\\134slash rw - tmpfs tmpfs rw\n"
      "40 36 0:47 / /merged rw - overlay overlay rw,lowerdir=/low,upperdir=/up\\040per,workdir=/work";
  const std::vector<MountInfo> mounts = parseMountInfo(text);
  ASSERT_EQ(mounts.size(), 4U);
  EXPECT_EQ(mounts[0], (MountInfo{36, makedev(98, 0), "/mnt1", "/mnt/my disk", "ext4", "/dev/sda1"}));
  EXPECT_EQ(mounts[1], (MountInfo{37, makedev(0, 45), "/", "/srv", "nfs4", "server:/export"}));
  EXPECT_EQ(mounts[2].mountPoint, "/tabs\tand\\slash");
  EXPECT_EQ(mounts[3].upperDirectory, "/up per") << "an overlay's upper layer";
}

}  // namespace
}  // namespace quorrel
