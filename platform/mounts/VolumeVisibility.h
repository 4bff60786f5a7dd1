#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/fs/MountInfo.h"

namespace quorrel {

// Which mounts are offered to a person as volumes: those a desktop file manager lists.
//
// Shown: the root file system; real block-device file systems (disks, partitions, removable
// media); network file systems; and, in the user's own places (the home folder, /media,
// /run/media, /mnt), any other mount a user made there, except that memory and layered file
// systems (tmpfs, overlay) count only in the home folder and the media folders.
// Hidden: the kernel's pseudo file systems, the desktop's per-session FUSE helpers (document
// portal, gvfs), squashfs images (snaps), anything below the user's runtime folder, /proc, /sys,
// /dev, /run (but /run/media), /snap, /boot or /etc, anything in a folder whose name starts with
// ".", and every other memory, layered, loop or FUSE mount.
// A mount marked "x-gvfs-hide" in fstab is hidden and one marked "x-gvfs-show" shown, whatever
// the rules say.
class VolumeVisibility {
 public:
  enum class Hint { hide, show };
  using Hints = std::map<std::string, Hint, std::less<>>;  // by mount point

  struct Places {
    std::string homeDirectory;     // empty (or "/"): none
    std::string runtimeDirectory;  // $XDG_RUNTIME_DIR; empty: none
  };

  VolumeVisibility(Places places, Hints hints);

  // This user's places ($HOME, $XDG_RUNTIME_DIR) and the hints of the fstab at `fstabPath` (none
  // when it cannot be read).
  static VolumeVisibility forCurrentUser(const std::string& fstabPath = "/etc/fstab");

  // The "x-gvfs-hide" and "x-gvfs-show" options of an fstab's lines, by mount point.
  static Hints parseFstabHints(std::string_view text);

  bool isBrowsable(const MountInfo& mount) const;

 private:
  bool isInHiddenPlace(std::string_view mountPoint) const;
  bool isInHome(std::string_view mountPoint) const;

  Places places_;
  Hints hints_;
};

}  // namespace quorrel
