#include "platform/mounts/FileSystemTypes.h"

#include <algorithm>
#include <array>

#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::array<std::string_view, 21> kPseudoFileSystemTypes{
    "proc",     "sysfs",   "cgroup",   "cgroup2",     "devtmpfs",  "devpts",   "mqueue",
    "debugfs",  "tracefs", "securityfs", "pstore",    "bpf",       "efivarfs", "configfs",
    "fusectl",  "binfmt_misc", "hugetlbfs", "autofs", "nsfs",     "rpc_pipefs", "selinuxfs",
};

// Folders of the system's own mounts. /run/media, where desktops mount removable media, is the
// exception below /run.
constexpr std::array<std::string_view, 7> kSystemFolders{"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/etc"};
constexpr std::string_view kRemovableMediaFolder = "/run/media";

// Container runtimes keep their image layers in folders of these names (/var/lib/docker,
// ~/.local/share/containers, ...).
constexpr std::array<std::string_view, 3> kContainerStorageNames{"docker", "containers", "containerd"};

bool contains(const auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isContainerLayer(const MountInfo& mount) {
  const bool isOverlay = mount.fileSystemType == "overlay" || mount.fileSystemType == "fuse.fuse-overlayfs";
  if (!isOverlay || mount.mountPoint == "/") {
    return false;  // a container's own root is the place its user works in
  }
  const std::vector<std::string> components = pathComponents(mount.mountPoint);
  return std::any_of(components.begin(), components.end(),
                     [](const std::string& component) { return contains(kContainerStorageNames, component); });
}

bool isSnapImage(const MountInfo& mount) {
  return mount.fileSystemType == "squashfs" && (mount.source.ends_with(".snap") || mount.source.find("/snapd/") != std::string::npos);
}

bool isInSystemFolder(std::string_view mountPoint) {
  if (isPathInside(mountPoint, kRemovableMediaFolder)) {
    return false;
  }
  return std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                     [&](std::string_view folder) { return isPathInside(mountPoint, folder); });
}

}  // namespace

const std::set<std::string, std::less<>>& networkFileSystemTypes() {
  static const std::set<std::string, std::less<>> types{
      // Names of network volumes on other systems, kept so that records made elsewhere agree.
      "smbfs", "nfs", "afpfs", "webdav", "ftp", "sshfs", "macfuse", "osxfuse", "fusefs",
      // Linux's network file systems and the FUSE servers that reach other machines.
      "cifs", "smb3", "nfs4", "9p", "ceph", "glusterfs", "afs", "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs",
      "fuse.gcsfuse"};
  return types;
}

bool isNetworkFileSystemType(std::string_view type) { return networkFileSystemTypes().contains(lowercased(type)); }

bool isSystemMount(const MountInfo& mount) {
  return contains(kPseudoFileSystemTypes, mount.fileSystemType) || isContainerLayer(mount) || isSnapImage(mount) ||
         isInSystemFolder(mount.mountPoint);
}

}  // namespace quorrel
