#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/coverage/ScanAccessCheckKind.h"
#include "platform/paths/XdgUserDirectories.h"

namespace quorrel {

// Places of one kind below the current user's home that the access check looks for, and how
// many of them it probes. Every path here is relative to the home.
struct ProtectedLocationGroup {
  ScanAccessCheckKind kind = ScanAccessCheckKind::otherAppData;
  std::size_t limit = 1;  // at most this many are planned
  // Folders planned as they are, when present.
  std::vector<std::string> folders;
  // Folders whose entries are the places: each entry not hidden, whose lower-case name ends with
  // `entrySuffix` (any name when empty), at most `maximumListedEntries` examined per folder.
  std::vector<std::string> listedFolders;
  std::string entrySuffix;
  // The folder inside each listed entry that is probed (the entry itself when empty).
  std::string entryDataFolder;
  // Entries whose name holds one of the table's own-app names are left out.
  bool skipsOwnApp = false;
  // Places planned before the others (which follow in ascending order), when found.
  std::vector<std::string> preferred;
  std::size_t maximumListedEntries = 4096;
};

// Where a user's private files live on this system: the current user's folders, per-application
// data, other users' homes. Discovery plans from it; tests hand it tables of their own.
struct ProtectedLocationTable {
  struct HomeFolder {
    std::string name;
    ScanAccessCheckKind kind;
  };

  // Folders directly below the home, in plan order.
  std::vector<HomeFolder> homeFolders;
  // Groups, in plan order after the home folders.
  std::vector<ProtectedLocationGroup> groups;
  // Folders that hold the users' homes, in order of preference; the first inside the scan root is
  // listed. When none is, the folder of that name below the root's volume is tried.
  std::vector<std::string> usersDirectories;
  std::string usersFolderBelowVolumeRoot;
  // Entries of a users directory that are no one's home.
  std::vector<std::string> usersDirectoryNonHomes;
  // Names that mark this app's own data (compared ignoring case).
  std::vector<std::string> ownAppNames;

  // The places of a Linux system: the XDG user folders Desktop, Documents, Downloads, Music and
  // Pictures, where `userFolders` names them (their default names otherwise); one application's
  // data among Flatpak's ~/.var/app and Snap's ~/snap; the homes under /home. Media libraries,
  // cloud-drive folders, group containers and application bundles have no folder of their own
  // here and are not planned.
  static ProtectedLocationTable linuxDefault(const XdgUserDirectories& userFolders = {});
};

}  // namespace quorrel
