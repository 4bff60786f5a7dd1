#include "platform/fs/VolumeProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/MountInfo.h"

namespace quorrel {
namespace {

// statfs f_type values of file systems served over the network or by a user-space process.
constexpr std::array<std::uint32_t, 25> kNonLocalTypes{
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2/SMB3
    0x65735546,  // FUSE (fuse, fuseblk)
    0x65735543,  // fusectl
    0x5346414F,  // AFS (OpenAFS)
    0x6B414653,  // AFS (kernel kAFS)
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x73757245,  // CODA
    0x0000564C,  // NCP
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
    0x20030528,  // OrangeFS
    0x47504653,  // GPFS
    0x19830326,  // BeeGFS
    0x013111A8,  // IBRIX
    0x786F4256,  // VirtualBox shared folders
    0xBACBACBC,  // VMware shared folders
    0x7C7C6673,  // Parallels shared folders
    0xAAD7AAEA,  // PanFS
    0xBEEFDEAD,  // StorNext
    0x61636673,  // ACFS
};

// statfs f_type values of file systems that keep their data on this machine.
constexpr std::array<std::uint32_t, 12> kPositivelyLocalTypes{
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0xF2F52010,  // F2FS
    0x2FC12FC1,  // ZFS
    0xCA451A4E,  // bcachefs
    0x4D44,      // FAT (vfat, msdos)
    0x2011BAB0,  // exFAT
    0x7366746E,  // NTFS (ntfs3)
    0x5346544E,  // NTFS (the older driver)
    0x01021994,  // tmpfs
    0x794C7630,  // overlay, local when its upper layer is
};
constexpr std::uint32_t kOverlayType = 0x794C7630;
// An overlay's upper layer may itself be an overlay (a container in a container), but not without
// end.
constexpr int kOverlayDepthLimit = 4;

bool isPositivelyLocalVolume(const std::string& path, int overlayDepth) {
  struct statfs status {};
  if (hasEmbeddedNul(path) || statfs(path.c_str(), &status) != 0) {
    return false;
  }
  const auto type = static_cast<std::uint32_t>(status.f_type);
  if (std::ranges::find(kPositivelyLocalTypes, type) == kPositivelyLocalTypes.end()) {
    return false;
  }
  if (type != kOverlayType) {
    return true;
  }
  const auto mount = mountContaining(path);
  return overlayDepth < kOverlayDepthLimit && mount && mount->fileSystemType == "overlay" &&
         !mount->upperDirectory.empty() && isPositivelyLocalVolume(mount->upperDirectory, overlayDepth + 1);
}

}  // namespace

bool isPositivelyLocalVolume(const std::string& path) { return isPositivelyLocalVolume(path, 0); }

std::expected<bool, FileError> isVolumeLocal(const std::string& path) {
  constexpr const char* kOperation = "read the file system of";
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  // O_PATH opens without reading or following a final link, so fstatfs describes the item itself.
  const int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, path));
  }
  struct statfs status {};
  const int result = fstatfs(fd, &status);
  const int error = errno;
  close(fd);
  if (result != 0) {
    return std::unexpected(FileError::fromErrno(error, kOperation, path));
  }
  const auto type = static_cast<std::uint32_t>(status.f_type);
  return std::find(kNonLocalTypes.begin(), kNonLocalTypes.end(), type) == kNonLocalTypes.end();
}

std::optional<std::string> volumeUUID(const std::string& path) {
  const auto mount = mountContaining(path);
  if (!mount) {
    return std::nullopt;
  }
  const std::optional<dev_t> device = blockDeviceOf(*mount);
  return device ? BlockDeviceNames::read().uuid(*device) : std::nullopt;
}

std::expected<std::uint64_t, FileError> fundamentalBlockSize(int descriptor, const std::string& shownPath) {
  struct statfs status {};
  if (fstatfs(descriptor, &status) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "read the file system of", shownPath));
  }
  return static_cast<std::uint64_t>(status.f_frsize);
}

}  // namespace quorrel
