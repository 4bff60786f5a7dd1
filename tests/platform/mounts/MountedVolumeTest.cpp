#include "platform/mounts/MountedVolume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/mounts/FileSystemTypes.h"
#include "platform/mounts/RemovableMedia.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// A desktop's mount table in small: the root disk, a bind mount of part of it, a USB stick with
// a space in its name, the kernel's own mounts, network and FUSE servers, a container layer, a
// snap image, a mount covered by a later one at the same point, and lines that are not mounts.
constexpr const char* kMountTable =
    "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "22 21 0:20 / /proc rw,nosuid - proc proc rw\n"
    "23 21 0:21 / /sys rw - sysfs sysfs rw\n"
    "24 23 0:22 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "25 21 0:23 / /run rw - tmpfs tmpfs rw\n"
    "26 21 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "27 21 8:2 /home/ada/shared /srv/shared rw - ext4 /dev/sda2 rw\n"
    "28 25 8:17 / /run/media/ada/My\\040Stick rw,nosuid - vfat /dev/sdb1 rw\n"
    "29 21 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "30 21 0:41 / /mnt/box rw - fuse.sshfs ada@box: rw\n"
    "31 21 0:42 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
    "32 21 7:3 / /snap/core/17 ro - squashfs /dev/loop3 ro\n"
    "33 21 0:43 / /tmp rw - tmpfs tmpfs rw\n"
    "34 21 0:44 / /tmp rw - tmpfs tmpfs rw\n"
    "35 21 8:3 / /archive ro,noatime - ext4 /dev/sda3 rw\n"
    "36 21 8:4 / /frozen rw - ext4 /dev/sda4 ro,errors=remount-ro\n"
    "this line is no mount\n"
    "37 21 0:45 / /no-separator rw ext4 /dev/sda5 rw\n"
    "38 21 x:1 / /bad-device rw - ext4 /dev/sda6 rw\n"
    "\n";

std::vector<std::string> mountPoints(const std::vector<MountInfo>& mounts) {
  std::vector<std::string> points;
  for (const MountInfo& mount : mounts) {
    points.push_back(mount.mountPoint);
  }
  return points;
}

TEST(MountTableTest, SkipsMalformedLinesDecodesEscapesAndReadsReadOnlyFromEitherOptionList) {
  const std::vector<MountInfo> mounts = parseMountInfo(kMountTable);
  ASSERT_EQ(mounts.size(), 16U);  // the three broken lines are left out
  EXPECT_EQ(mounts[7].mountPoint, "/run/media/ada/My Stick");
  EXPECT_EQ(mounts[7].device, makedev(8, 17));
  EXPECT_FALSE(mounts[0].isReadOnly);
  EXPECT_TRUE(mounts[14].isReadOnly) << "ro in the mount's own options";
  EXPECT_TRUE(mounts[15].isReadOnly) << "ro in the file system's options";
  EXPECT_FALSE(parseMountInfo("21 1 8:2 / / rw,errors=remount-ro - ext4 /dev/sda2 rw")[0].isReadOnly)
      << "an option that merely contains \"ro\" is not \"ro\"";
}

TEST(MountTableTest, AVolumeIsListedOnceAtTheMountInSight) {
  EXPECT_EQ(mountPoints(distinctVolumeMounts(parseMountInfo(kMountTable))),
            (std::vector<std::string>{"/", "/proc", "/sys", "/sys/fs/cgroup", "/run", "/dev/shm",
                                      "/run/media/ada/My Stick", "/mnt/nas", "/mnt/box",
                                      "/var/lib/docker/overlay2/abc/merged", "/snap/core/17", "/tmp", "/archive",
                                      "/frozen"}))
      << "the bind mount repeats the root disk, and the first /tmp is covered by the second";
}

TEST(MountTableTest, SystemAndPseudoMountsAreNotBrowsable) {
  const std::vector<MountInfo> mounts = parseMountInfo(kMountTable);
  std::vector<std::string> browsable;
  for (const MountInfo& mount : distinctVolumeMounts(mounts)) {
    if (!isSystemMount(mount)) {
      browsable.push_back(mount.mountPoint);
    }
  }
  EXPECT_EQ(browsable, (std::vector<std::string>{"/", "/run/media/ada/My Stick", "/mnt/nas", "/mnt/box", "/tmp",
                                                 "/archive", "/frozen"}));
  // A pseudo file system is hidden wherever it is mounted; a folder name that only starts like a
  // system folder is not one.
  EXPECT_TRUE(isSystemMount(MountInfo{1, 0, "/", "/mnt/proc-view", "proc", "proc"}));
  EXPECT_FALSE(isSystemMount(MountInfo{1, makedev(8, 5), "/", "/devices", "ext4", "/dev/sda5"}));
  EXPECT_FALSE(isSystemMount(MountInfo{1, 0, "/", "/", "overlay", "overlay"})) << "a container's own root";
}

TEST(MountTableTest, NetworkTypesAreKnownInAnyCase) {
  for (const char* type : {"nfs4", "NFS", "cifs", "smb3", "9p", "fuse.sshfs", "fuse.rclone", "smbfs", "webdav",
                           "osxfuse", "davfs"}) {
    EXPECT_TRUE(isNetworkFileSystemType(type)) << type;
  }
  for (const char* type : {"ext4", "btrfs", "tmpfs", "vfat", "fuse.fuse-overlayfs", "", "nfs5"}) {
    EXPECT_FALSE(isNetworkFileSystemType(type)) << type;
  }
}

// A sysfs tree in small: disk sdb (removable) with partition sdb1, disk sda (fixed).
class FakeSysfs {
 public:
  FakeSysfs() {
    for (const char* folder : {"devices", "devices/sdb", "devices/sdb/sdb1", "devices/sda", "dev", "dev/block"}) {
      testing::makeDirectory(root_ / folder);
    }
    root_.writeFile("devices/sdb/removable", "1\n");
    root_.writeFile("devices/sdb/sdb1/partition", "1\n");
    root_.writeFile("devices/sda/removable", "0\n");
    EXPECT_EQ(symlink("../../devices/sdb", (root_ / "dev/block/8:16").c_str()), 0);
    EXPECT_EQ(symlink("../../devices/sdb/sdb1", (root_ / "dev/block/8:17").c_str()), 0);
    EXPECT_EQ(symlink("../../devices/sda", (root_ / "dev/block/8:0").c_str()), 0);
  }
  const std::string& path() const { return root_.path(); }

 private:
  TemporaryDirectory root_;
};

TEST(RemovableMediaTest, APartitionIsRemovableWhenItsDiskIs) {
  const FakeSysfs sysfs;
  EXPECT_TRUE(isOnRemovableMedia(makedev(8, 16), sysfs.path()));
  EXPECT_TRUE(isOnRemovableMedia(makedev(8, 17), sysfs.path()));
  EXPECT_FALSE(isOnRemovableMedia(makedev(8, 0), sysfs.path()));
  EXPECT_FALSE(isOnRemovableMedia(makedev(9, 9), sysfs.path())) << "unknown device";
}

TEST(MountedVolumeTest, DescribesAVolumeFromTheMountTableAloneWhenNoDeviceNamesAreKnown) {
  const TemporaryDirectory empty;
  const BlockDeviceNames noNames = BlockDeviceNames::read(empty / "none", empty / "none");
  const std::vector<MountInfo> mounts = parseMountInfo(kMountTable);

  const MountedVolume nas = describeMountedVolume(mounts[8], noNames, empty.path());
  EXPECT_EQ(nas, (MountedVolume{.mountPoint = "/mnt/nas",
                                .fileSystemType = "nfs4",
                                .name = "nas",
                                .isLocal = false,
                                .isReadOnly = false,
                                .isRemovable = false,
                                .isBrowsable = true,
                                .uuid = std::nullopt}));
  EXPECT_EQ(describeMountedVolume(mounts[0], noNames, empty.path()).name, "/") << "the root is named \"/\"";
  EXPECT_TRUE(describeMountedVolume(mounts[14], noNames, empty.path()).isReadOnly);
  EXPECT_FALSE(describeMountedVolume(mounts[1], noNames, empty.path()).isBrowsable);
}

TEST(MountedVolumeTest, TakesNameAndUUIDFromTheDeviceLinksAndRemovableFromSysfs) {
  // Any block device will do as the links' target: the names are looked up by its number.
  struct stat device {};
  const std::string devicePath = "/dev/loop0";
  if (stat(devicePath.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) {
    GTEST_SKIP() << "no block device to point the links at";
  }
  const TemporaryDirectory links;
  testing::makeDirectory(links / "by-uuid");
  testing::makeDirectory(links / "by-label");
  ASSERT_EQ(symlink(devicePath.c_str(), (links / "by-uuid/1234-ABCD").c_str()), 0);
  ASSERT_EQ(symlink(devicePath.c_str(), (links / "by-label/My\\x20Stick").c_str()), 0);
  const BlockDeviceNames names = BlockDeviceNames::read(links / "by-uuid", links / "by-label");

  const FakeSysfs sysfs;
  const MountInfo mount{7, device.st_rdev, "/", "/run/media/ada/stick", "vfat", devicePath};
  const MountedVolume volume = describeMountedVolume(mount, names, sysfs.path());
  EXPECT_EQ(volume.name, "My Stick");
  EXPECT_EQ(volume.uuid, "1234-ABCD");
  EXPECT_TRUE(volume.isBrowsable);
  EXPECT_EQ(volume.isRemovable, isOnRemovableMedia(device.st_rdev, sysfs.path()));
}

}  // namespace
}  // namespace quorrel
