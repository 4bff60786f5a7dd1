/*
 * Builds the default Linux table: user folders from a fixed list whose names the caller's XDG map
 * can override, one application data group, and where other users' homes lie.
 */
#include "Quorrel/access/ProtectedLocationTable.h"

#include <string_view>

#include "Quorrel/preferences/AppIdentity.h"

namespace quorrel {
namespace {

struct UserFolder {
  std::string_view xdgKey;
  std::string_view defaultName;
  ScanAccessCheckKind kind;
};

constexpr UserFolder kUserFolders[] = {
    {"DESKTOP", "Desktop", ScanAccessCheckKind::desktop},
    {"DOCUMENTS", "Documents", ScanAccessCheckKind::documents},
    {"DOWNLOAD", "Downloads", ScanAccessCheckKind::downloads},
    {"MUSIC", "Music", ScanAccessCheckKind::musicLibrary},
    {"PICTURES", "Pictures", ScanAccessCheckKind::photoLibrary},
};

}  // namespace

ProtectedLocationTable ProtectedLocationTable::linuxDefault(const XdgUserDirectories& userFolders) {
  using enum ScanAccessCheckKind;
  ProtectedLocationTable table;
  for (const UserFolder& folder : kUserFolders) {
    // With DOWNLOAD mapped to "Incoming", the downloads entry gets that name; with no mapping it
    // stays "Downloads".
    const auto named = userFolders.find(folder.xdgKey);
    table.homeFolders.push_back(
        {named == userFolders.end() ? std::string(folder.defaultName) : named->second, folder.kind});
  }
  ProtectedLocationGroup applicationData;
  applicationData.kind = otherAppData;
  // One place in total for both listed folders, not one for each.
  applicationData.limit = 1;
  applicationData.listedFolders = {".var/app", "snap"};
  applicationData.skipsOwnApp = true;
  table.groups = {applicationData};
  table.usersDirectories = {"/home"};
  table.usersFolderBelowVolumeRoot = "home";
  // ext file systems keep this folder at their top, so it shows up here when /home is a volume of
  // its own.
  table.usersDirectoryNonHomes = {"lost+found"};
  // The Flatpak identifier is the bundle identifier; a snap is named after the app.
  table.ownAppNames = {std::string(kBundleIdentifier), "quorrel"};
  return table;
}

}  // namespace quorrel
