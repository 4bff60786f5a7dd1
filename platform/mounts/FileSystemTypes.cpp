#include "platform/mounts/FileSystemTypes.h"

#include "platform/text/UnicodeText.h"

namespace quorrel {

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

bool keepsEachFilesBlocksApart(std::string_view type) {
  static const std::set<std::string, std::less<>> types{"ext2",    "ext3", "ext4",  "vfat", "msdos",
                                                        "exfat",   "hfsplus", "jfs", "tmpfs", "ramfs"};
  return types.contains(lowercased(type));
}

}  // namespace quorrel
