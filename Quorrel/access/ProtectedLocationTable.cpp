#include "Quorrel/access/ProtectedLocationTable.h"

#include "Quorrel/app/AppIdentity.h"

namespace quorrel {

ProtectedLocationTable ProtectedLocationTable::linuxDefault() {
  using enum ScanAccessCheckKind;
  ProtectedLocationTable table;
  table.homeFolders = {
      {"Desktop", desktop}, {"Documents", documents}, {"Downloads", downloads},
      {"Music", musicLibrary}, {"Pictures", photoLibrary},
  };
  ProtectedLocationGroup applicationData;
  applicationData.kind = otherAppData;
  applicationData.limit = 1;
  applicationData.listedFolders = {".var/app", "snap"};
  applicationData.skipsOwnApp = true;
  table.groups = {applicationData};
  table.usersDirectories = {"/home"};
  table.usersFolderBelowVolumeRoot = "home";
  table.usersDirectoryNonHomes = {"lost+found"};
  // The Flatpak identifier is the bundle identifier; a snap is named after the app.
  table.ownAppNames = {std::string(kBundleIdentifier), "quorrel"};
  return table;
}

}  // namespace quorrel
