#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quorrel {

// What a file-system type name says about a mount.

// The types served from another machine, lower-case: the names other systems use for such
// volumes ("smbfs", "afpfs", "webdav", ...) and Linux's own ("cifs", "nfs4", "fuse.sshfs", ...).
// inotify cannot see a change made by the other machine, so none of these can be watched live.
const std::set<std::string, std::less<>>& networkFileSystemTypes();

// True when `type`, lower-cased, is one of networkFileSystemTypes().
bool isNetworkFileSystemType(std::string_view type);

// True when `type`, lower-cased, gives every file blocks of its own (no reflinks, clones,
// deduplication, compression or packed tails), so that what a file allocates only it uses: ext2,
// ext3, ext4, vfat, msdos, exfat, hfsplus, jfs, tmpfs and ramfs. False for every other type.
bool keepsEachFilesBlocksApart(std::string_view type);

}  // namespace quorrel
