/*
 * Follows a mount from a line of text to the description of a volume. Literal mountinfo lines are
 * parsed into records, which are then judged for visibility, reduced to one mount per volume and
 * described with names and a removable flag. Device names and sysfs are replaced by temporary
 * folders, so most results depend on the texts and trees built here. Several tests pick mounts by
 * their index in the shared table, so the order of its lines matters.
 */
#include "platform/mounts/MountedVolume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/mounts/FileSystemTypes.h"
#include "platform/mounts/RemovableMedia.h"
#include "platform/mounts/VolumeVisibility.h"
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

// The valid lines come first and have consecutive IDs from 21, so index i holds mount 21 + i:
// index 7 is the stick with ID 28, and index 14 is /archive with ID 35. A line inserted earlier in
// the table shifts the indexes used here and in the volume tests.
TEST(MountTableTest, SkipsMalformedLinesDecodesEscapesAndReadsReadOnlyFromEitherOptionList) {
  const std::vector<MountInfo> mounts = parseMountInfo(kMountTable);
  ASSERT_EQ(mounts.size(), 16U);  // the three broken lines are left out
  // The table writes a space as the octal escape \040, because a bare space would end the field.
  EXPECT_EQ(mounts[7].mountPoint, "/run/media/ada/My Stick");
  EXPECT_EQ(mounts[7].device, makedev(8, 17));
  EXPECT_FALSE(mounts[0].isReadOnly);
  // Index 14 has ro before the \" - \" separator and rw after it, while index 15 has them the
  // other way round. Either one is enough to make the mount read-only.
  EXPECT_TRUE(mounts[14].isReadOnly) << "ro in the mount's own options";
  EXPECT_TRUE(mounts[15].isReadOnly) << "ro in the file system's options";
  // Options are compared whole between commas: errors=remount-ro ends in ro but only says what to
  // do on an error.
  EXPECT_FALSE(parseMountInfo("21 1 8:2 / / rw,errors=remount-ro - ext4 /dev/sda2 rw")[0].isReadOnly)
      << "an option that merely contains \"ro\" is not \"ro\"";
}

// Ada's session: her home, her runtime folder, and an fstab that hides one disk and shows one
// memory file system.
VolumeVisibility adasVisibility() {
  // The home and /scratch/ are written with a trailing slash on purpose: the mounts they have to
  // match, such as /scratch, come without one. The hints also mix spaces and tabs, and include a
  // comment and a line that ends before its options; neither of those two may disturb the others.
  return VolumeVisibility({"/home/ada/", "/run/user/1000"},
                          VolumeVisibility::parseFstabHints("# <file system> <mount point> <type> <options>\n"
                                                            "UUID=1 /data/backup ext4 defaults,x-gvfs-hide 0 2\n"
                                                            "tmpfs\t/scratch/\ttmpfs\tsize=1G,x-gvfs-show\t0 0\n"
                                                            "   # /commented ext4 x-gvfs-hide\n"
                                                            "/dev/sdc1 /short\n"));
}

TEST(VolumeVisibilityTest, OffersWhatADesktopFileManagerListsAndHidesSystemAndSessionMounts) {
  struct Case {
    const char* line;  // of /proc/self/mountinfo
    bool browsable;
  };
  // Type, source and place decide together. A tmpfs is offered at /home/ada/ram but not at /tmp,
  // and a loop image at /mnt/image but not below /var/lib/images. The hints override this by mount
  // point: /scratch is shown although it is a tmpfs, and /data/backup is hidden although it is a
  // disk.
  const std::vector<Case> cases{
      {"21 1 8:2 / / rw - ext4 /dev/sda2 rw", true},
      {"21 1 0:31 / / rw - overlay overlay rw,upperdir=/u", true},  // a container's own root
      {"40 21 8:3 / /home rw - ext4 /dev/sda3 rw", true},
      {"41 21 0:45 /@data /data rw - btrfs /dev/sda5 rw", true},  // a disk, though its number is anonymous
      {"42 21 8:17 / /run/media/ada/My\\040Stick rw - vfat /dev/sdb1 rw", true},
      {"43 21 8:18 / /media/ada/CARD rw - exfat /dev/sdb2 rw", true},
      {"44 21 0:40 / /srv/nas rw - nfs4 nas:/export rw", true},
      {"45 21 0:41 / /home/ada/box rw - fuse.sshfs ada@box: rw", true},
      {"46 21 0:42 / /home/ada/ram rw - tmpfs tmpfs rw", true},  // a user's own memory disk
      {"47 21 0:43 / /mnt/pool rw - fuse.mergerfs a:b rw", true},
      {"48 21 7:4 / /mnt/image rw - ext4 /dev/loop4 rw", true},  // an image the user mounted
      {"49 21 0:44 / /scratch rw - tmpfs tmpfs rw", true},       // x-gvfs-show
      {"50 21 8:33 / /data/backup rw - ext4 /dev/sdc1 rw", false},  // x-gvfs-hide
      {"51 21 0:50 / /run/user/1000/doc rw - fuse.portal portal rw", false},
      {"52 21 0:51 / /tmp/tmp.Xa3/doc rw - fuse.portal portal rw", false},  // a session's portal anywhere
      {"53 21 0:52 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", false},
      {"54 21 0:53 / /run/user/1000 rw - tmpfs tmpfs rw", false},
      {"55 21 0:20 / /proc rw - proc proc rw", false},
      {"56 21 0:21 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw", false},
      {"57 21 0:22 / /dev/shm rw - tmpfs tmpfs rw", false},
      {"58 21 0:23 / /run/lock rw - tmpfs tmpfs rw", false},
      {"59 21 0:24 / /tmp rw - tmpfs tmpfs rw", false},
      {"60 21 0:25 / /mnt/sandbox/tools ro - tmpfs none ro", false},  // memory file systems only where users mount
      {"61 21 7:3 / /snap/core/17 ro - squashfs /dev/loop3 ro", false},
      {"62 21 7:5 / /opt/app ro - squashfs /dev/loop5 ro", false},
      {"63 21 7:6 / /var/lib/images/one rw - ext4 /dev/loop6 rw", false},  // a loop image outside user places
      {"64 21 0:26 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw", false},
      {"65 21 8:1 / /boot/efi rw - vfat /dev/sda1 rw", false},
      {"66 21 0:27 / /home/ada/.cache/mount rw - fuse.appimage x rw", false},  // in a hidden folder
      {"67 21 0:28 / /tmp/.mount_AppXyz ro - fuse.AppImage x ro", false},
      {"68 21 0:29 / /var/log rw - zfs rpool/log rw", false},
      {"69 21 0:30 / /mnt/proc-view rw - proc proc rw", false},  // a pseudo file system wherever it is
  };
  const VolumeVisibility visibility = adasVisibility();
  for (const Case& tested : cases) {
    const std::vector<MountInfo> mount = parseMountInfo(tested.line);
    // Stops before mount[0] is read if a case line does not parse.
    ASSERT_EQ(mount.size(), 1U) << tested.line;
    EXPECT_EQ(visibility.isBrowsable(mount[0]), tested.browsable) << tested.line;
  }
  // This is the mount the table above offers to Ada. Only the home differs in the next two checks,
  // so they show that the tmpfs is offered because it lies below her home.
  const MountInfo memoryDisk = parseMountInfo("46 21 0:42 / /home/ada/ram rw - tmpfs tmpfs rw")[0];
  // An empty home must match nothing; taken as a plain prefix it would match every path.
  EXPECT_FALSE(VolumeVisibility({"", ""}, {}).isBrowsable(memoryDisk)) << "no home known";
  EXPECT_FALSE(VolumeVisibility({"/", ""}, {}).isBrowsable(memoryDisk))
      << "a home at the root does not make every mount the user's";
}

// Mounts 21 and 23 share device 8:2, so one of them stays. Mounts 22 and 24 share 8:17, and the
// later one wins because /media is where volumes are offered. The two /tmp mounts have different
// devices, 0:43 and 0:44, so there the common mount point decides. /proc stays in the list
// although it is not browsable: visibility chooses between mounts here and does not remove
// volumes.
TEST(MountTableTest, AVolumeIsListedOnceRootFirstAtTheMountInSightAndWhereItIsOffered) {
  const std::vector<MountInfo> mounts = parseMountInfo(
      "20 1 0:20 / /proc rw - proc proc rw\n"
      "22 1 8:17 / /run/stage/stick rw - vfat /dev/sdb1 rw\n"  // first mounted out of sight
      "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "23 21 8:2 /home/ada/shared /srv/shared rw - ext4 /dev/sda2 rw\n"  // a bind mount of the root disk
      "24 21 8:17 / /media/ada/stick rw - vfat /dev/sdb1 rw\n"            // then bound where users look
      "25 21 0:43 / /tmp rw - tmpfs tmpfs rw\n"
      "26 21 0:44 / /tmp rw - tmpfs tmpfs rw\n"  // covers the first
      "27 21 0:40 / /srv/nas rw - nfs4 nas:/export rw\n");
  std::vector<std::string> listed;
  for (const MountInfo& mount : distinctVolumeMounts(mounts, adasVisibility())) {
    // The mount ID is added because the path alone could not tell which of the two /tmp mounts was
    // kept.
    listed.push_back(mount.mountPoint + " " + std::to_string(mount.mountID));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"/ 21", "/proc 20", "/media/ada/stick 24", "/tmp 26", "/srv/nas 27"}));
}

TEST(MountTableTest, NetworkTypesAreKnownInAnyCase) {
  for (const char* type : {"nfs4", "NFS", "cifs", "smb3", "9p", "fuse.sshfs", "fuse.rclone", "smbfs", "webdav",
                           "osxfuse", "davfs"}) {
    EXPECT_TRUE(isNetworkFileSystemType(type)) << type;
  }
  // A fuse. prefix alone does not make a type a network one, and neither does a name that merely
  // resembles a known one, such as nfs5.
  for (const char* type : {"ext4", "btrfs", "tmpfs", "vfat", "fuse.fuse-overlayfs", "", "nfs5"}) {
    EXPECT_FALSE(isNetworkFileSystemType(type)) << type;
  }
}

// A sysfs tree in small: disk sdb (removable) with partition sdb1, disk sda (fixed).
class FakeSysfs {
 public:
  FakeSysfs() {
    // Parents are listed before their children, so each folder exists by the time something is
    // made inside it.
    for (const char* folder : {"devices", "devices/sdb", "devices/sdb/sdb1", "devices/sda", "dev", "dev/block"}) {
      testing::makeDirectory(root_ / folder);
    }
    root_.writeFile("devices/sdb/removable", "1\n");
    // The partition folder gets no removable file of its own, so the answer for sdb1 has to come
    // from the disk folder above it.
    root_.writeFile("devices/sdb/sdb1/partition", "1\n");
    root_.writeFile("devices/sda/removable", "0\n");
    // The target is relative to the folder that holds the link: two steps up from dev/block lead
    // to the root of the tree, wherever the temporary folder lies. The link's name is the device
    // number as major:minor.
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
  // 8:17 leads to devices/sdb/sdb1, which holds only a partition file; its parent sdb holds the 1
  // that makes the partition removable.
  EXPECT_TRUE(isOnRemovableMedia(makedev(8, 17), sysfs.path()));
  EXPECT_FALSE(isOnRemovableMedia(makedev(8, 0), sysfs.path()));
  // There is no link named 9:9 in the tree, and a device that cannot be found counts as not
  // removable.
  EXPECT_FALSE(isOnRemovableMedia(makedev(9, 9), sysfs.path())) << "unknown device";
}

TEST(MountedVolumeTest, DescribesAVolumeFromTheMountTableAloneWhenNoDeviceNamesAreKnown) {
  const TemporaryDirectory empty;
  // Neither folder exists, which leaves the lookup without names instead of stopping the
  // description.
  const BlockDeviceNames noNames = BlockDeviceNames::read(empty / "none", empty / "none");
  const std::vector<MountInfo> mounts = parseMountInfo(kMountTable);

  // Index 8 is mount 29, an nfs4 share. Its network type makes it non-local, and with no device
  // links to search it has no UUID.
  const MountedVolume nas = describeMountedVolume(mounts[8], true, noNames, empty.path());
  EXPECT_EQ(nas, (MountedVolume{.mountPoint = "/mnt/nas",
                                .fileSystemType = "nfs4",
                                .name = "nas",
                                .isLocal = false,
                                .isReadOnly = false,
                                .isRemovable = false,
                                .isBrowsable = true,
                                .uuid = std::nullopt}));
  EXPECT_EQ(describeMountedVolume(mounts[0], true, noNames, empty.path()).name, "/") << "the root is named \"/\"";
  // Index 14 is /archive, whose ro option has to survive from the parsed record into the volume.
  EXPECT_TRUE(describeMountedVolume(mounts[14], true, noNames, empty.path()).isReadOnly);
}

TEST(MountedVolumeTest, TakesNameAndUUIDFromTheDeviceLinksAndRemovableFromSysfs) {
  // Any block device will do as the links' target: the names are looked up by its number.
  struct stat device {};
  const std::string devicePath = "/dev/loop0";
  // A machine or container may lack this node. The test is then skipped, since a link to something
  // that is no block device would have no number to look up.
  if (stat(devicePath.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) {
    GTEST_SKIP() << "no block device to point the links at";
  }
  const TemporaryDirectory links;
  testing::makeDirectory(links / "by-uuid");
  testing::makeDirectory(links / "by-label");
  // The name of the link is the UUID, and its target tells which device the UUID belongs to.
  ASSERT_EQ(symlink(devicePath.c_str(), (links / "by-uuid/1234-ABCD").c_str()), 0);
  // The doubled backslash puts the four characters \x20 into the file name, which is how udev
  // writes a space in a label. Reading the names has to turn them back into one space.
  ASSERT_EQ(symlink(devicePath.c_str(), (links / "by-label/My\\x20Stick").c_str()), 0);
  const BlockDeviceNames names = BlockDeviceNames::read(links / "by-uuid", links / "by-label");

  const FakeSysfs sysfs;
  // st_rdev is the number of the device the node stands for; st_dev would be that of the file
  // system holding the node, and no link would match it.
  const MountInfo mount{7, device.st_rdev, "/", "/run/media/ada/stick", "vfat", devicePath};
  const MountedVolume volume = describeMountedVolume(mount, true, names, sysfs.path());
  EXPECT_EQ(volume.name, "My Stick");
  EXPECT_EQ(volume.uuid, "1234-ABCD");
  // The tree is not built around this device's number, so the expected value is asked from the
  // same tree instead of being fixed.
  EXPECT_EQ(volume.isRemovable, isOnRemovableMedia(device.st_rdev, sysfs.path()));
}

}  // namespace
}  // namespace quorrel
