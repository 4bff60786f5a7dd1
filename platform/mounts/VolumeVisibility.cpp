/*
 * Decides whether a mount is offered as a volume, through ordered tests in which the first that
 * applies gives the answer. forCurrentUser() gathers the user's folders and the fstab hints, the
 * constructor brings the folders into a comparable form, and isBrowsable() then only reads them.
 * An fstab hint comes first, then the file system type, the root, the hidden places and last the
 * reasons to show a mount. Mount points are compared without trailing slashes, so hints and
 * folders are stored that way too.
 */
#include "platform/mounts/VolumeVisibility.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/fs/FilePath.h"
#include "platform/fs/WholeFileRead.h"
#include "platform/mounts/FileSystemTypes.h"

namespace quorrel {
namespace {

// Kernel pseudo file systems, the desktop's per-session FUSE helpers and read-only images that
// hold software rather than a user's files.
constexpr auto kHiddenFileSystemTypes = std::to_array<std::string_view>({
    "proc",        "sysfs",       "cgroup",       "cgroup2",         "devtmpfs",
    "devpts",      "mqueue",      "debugfs",      "tracefs",         "securityfs",
    "pstore",      "bpf",         "efivarfs",     "configfs",        "fusectl",
    "binfmt_misc", "hugetlbfs",   "autofs",       "nsfs",            "rpc_pipefs",
    "selinuxfs",   "squashfs",    "fuse.portal",  "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon",
    "fuse.lxcfs",  "fuse.snapfuse", "fuse.squashfuse",
});

// File systems kept in memory or laid over others: a user's own only where a user mounts things.
constexpr auto kMemoryAndLayerTypes = std::to_array<std::string_view>({"tmpfs", "ramfs", "overlay", "fuse.fuse-overlayfs"});

// Folders of the system's own mounts; /run/media, where desktops mount removable media, is the
// exception below /run.
constexpr auto kSystemFolders = std::to_array<std::string_view>({"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/etc"});
// Used in two ways: as the exception to /run among the hidden places, and as places where even a
// tmpfs or overlay is shown.
constexpr auto kMediaFolders = std::to_array<std::string_view>({"/media", "/run/media"});
constexpr std::string_view kMountFolder = "/mnt";
constexpr unsigned kLoopDeviceMajor = 7;

bool contains(const auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isInAny(std::string_view path, const auto& folders) {
  return std::any_of(folders.begin(), folders.end(), [&](std::string_view folder) { return isPathInside(path, folder); });
}

// Looks at every component, not just the last, so a mount at /home/ana/.cache/image is hidden
// because of ".cache".
bool isInDotFolder(std::string_view path) {
  const std::vector<std::string> components = pathComponents(path);
  return std::any_of(components.begin(), components.end(),
                     [](const std::string& component) { return component.starts_with('.'); });
}

// On a disk or partition: a /dev source, or a device number the kernel gave a block device.
// Loop devices hold image files, not disks.
bool isOnBlockDevice(const MountInfo& mount) {
  // Must come before the test below, which "/dev/loop0" would pass as well.
  if (mount.source.starts_with("/dev/loop") || major(mount.device) == kLoopDeviceMajor) {
    return false;
  }
  // Either sign is enough. Linux gives major number 0 to mounts without a block device, such as
  // tmpfs and network mounts.
  return mount.source.starts_with("/dev/") || major(mount.device) != 0;
}

std::string environmentText(const char* name) {
  // A std::string cannot be built from a null pointer, so an unset variable becomes an empty text,
  // which Places takes as "none".
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

VolumeVisibility::VolumeVisibility(Places places, Hints hints) : places_(std::move(places)), hints_(std::move(hints)) {
  // Trimmed before the comparison with "/" below, and in the same way as isBrowsable() trims the
  // mount points it compares.
  places_.homeDirectory = std::string(trimmingTrailingSlashes(places_.homeDirectory));
  places_.runtimeDirectory = std::string(trimmingTrailingSlashes(places_.runtimeDirectory));
  if (places_.homeDirectory == "/") {
    places_.homeDirectory.clear();  // a home at the root would make every mount the user's
  }
}

VolumeVisibility VolumeVisibility::forCurrentUser(const std::string& fstabPath) {
  // An unreadable fstab leaves the hints empty, and the rules alone decide.
  const auto fstab = readWholeFile(fstabPath);
  return VolumeVisibility({homeDirectory(), environmentText("XDG_RUNTIME_DIR")},
                          fstab ? parseFstabHints(*fstab) : Hints{});
}

// Splits each line into fields at blanks and tabs. "/dev/sdb1 /data/ ext4 noauto,x-gvfs-hide 0 0"
// has six fields, and gives the hint hide for "/data".
VolumeVisibility::Hints VolumeVisibility::parseFstabHints(std::string_view text) {
  Hints hints;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::vector<std::string_view> fields;
    const std::string_view line = text.substr(start, end - start);
    // A "#" starts a comment only where a field would begin; inside a field, as in "//nas/a#b", it
    // is kept.
    for (std::size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos && line[at] != '#';
         at = line.find_first_not_of(" \t", at)) {
      // For the last field the search finds nothing and returns npos, which min() turns into the
      // end of the line.
      const std::size_t fieldEnd = std::min(line.find_first_of(" \t", at), line.size());
      fields.push_back(line.substr(at, fieldEnd - at));
      at = fieldEnd;
    }
    // spec, mount point, type, options, ...
    if (fields.size() >= 4) {
      // Unescaped only after the split: a blank in a mount point is written as \040 and would
      // otherwise cut the field in two.
      const std::string mountPoint(trimmingTrailingSlashes(unescapeMountTableField(fields[1])));
      // Hide wins when a line has both options. A later line with either option replaces an
      // earlier hint for the same mount point.
      if (hasMountOption(fields[3], "x-gvfs-hide")) {
        hints[mountPoint] = Hint::hide;
      } else if (hasMountOption(fields[3], "x-gvfs-show")) {
        hints[mountPoint] = Hint::show;
      }
    }
    // After a last line without a newline this is one past the size, which ends the loop.
    start = end + 1;
  }
  return hints;
}

bool VolumeVisibility::isBrowsable(const MountInfo& mount) const {
  const std::string_view mountPoint = trimmingTrailingSlashes(mount.mountPoint);
  // Asked before any rule, so "x-gvfs-show" can reveal even a tmpfs below /run. The map's
  // std::less<> lets it be searched by string_view.
  if (const auto hint = hints_.find(mountPoint); hint != hints_.end()) {
    return hint->second == Hint::show;
  }
  // Stands before the root test, so a root of one of these types is hidden, while an overlay root
  // is still shown.
  if (contains(kHiddenFileSystemTypes, mount.fileSystemType)) {
    return false;
  }
  if (mountPoint == "/") {
    return true;
  }
  // Outranks the user's places below: a mount in a dot folder of the home stays hidden.
  if (isInHiddenPlace(mountPoint)) {
    return false;
  }
  // /mnt is left out here on purpose of the next test: a tmpfs at /mnt/scratch is hidden, an ext4
  // file system there is shown.
  const bool inUserPlace = isInHome(mountPoint) || isInAny(mountPoint, kMediaFolders);
  if (contains(kMemoryAndLayerTypes, mount.fileSystemType)) {
    return inUserPlace;
  }
  // Outside the user's places the source decides: /dev/sda2 at /data is shown, a FUSE mount at
  // /opt/tool without a block device is not.
  return inUserPlace || isPathInside(mountPoint, kMountFolder) || isNetworkFileSystemType(mount.fileSystemType) ||
         isOnBlockDevice(mount);
}

bool VolumeVisibility::isInHiddenPlace(std::string_view mountPoint) const {
  if (!places_.runtimeDirectory.empty() && isPathInside(mountPoint, places_.runtimeDirectory)) {
    return true;
  }
  if (isInDotFolder(mountPoint)) {
    return true;
  }
  // /run/media/ana/stick lies below /run but also below /run/media, so it is not hidden here.
  return isInAny(mountPoint, kSystemFolders) && !isInAny(mountPoint, kMediaFolders);
}

bool VolumeVisibility::isInHome(std::string_view mountPoint) const {
  // With no home known, no mount counts as being in it.
  return !places_.homeDirectory.empty() && isPathInside(mountPoint, places_.homeDirectory);
}

}  // namespace quorrel
