#include "Quorrel/settings/ClearAllSavedData.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "Quorrel/menubar/FeatureGuideProgressStore.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/RemoveTree.h"

namespace quorrel {
namespace {

// A folder that is not there, or whose parent is not, is already clear.
std::expected<void, FileError> removeSavedDataFolder(const std::string& path) {
  const std::string parent(deletingLastPathComponent(path));
  const FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd.isOpen()) {
    return errno == ENOENT ? std::expected<void, FileError>{}
                           : std::unexpected(FileError::fromErrno(errno, "open", parent));
  }
  auto removed = removeTreeAt(parentFd.get(), std::string(lastPathComponent(path)), path);
  if (!removed && removed.error().kind() == FileErrorCode::notFound) {
    return {};
  }
  return removed;
}

}  // namespace

SavedDataFolders SavedDataFolders::of(const XdgEnvironment& environment) {
  const std::optional<std::string> state = productDirectory(ProductDirectory::state, environment);
  return {.data = productDirectory(ProductDirectory::support, environment),
          .crashGuard = state ? std::optional(appendPathComponent(*state, "scan-crash-guard")) : std::nullopt};
}

std::expected<void, FileError> clearAllSavedData(UserDefaults& defaults, const SavedDataFolders& folders) {
  if (!folders.data) {
    return std::unexpected(FileError::fromErrno(ENOENT, "find", "the saved data folder"));
  }
  for (const std::optional<std::string>& folder : {folders.data, folders.crashGuard}) {
    if (folder) {
      if (auto removed = removeSavedDataFolder(*folder); !removed) {
        return removed;
      }
    }
  }
  SettingsStore::restoreDefaults(defaults);
  for (const std::string& key : defaults.keys()) {
    if (key.starts_with("quorrel.")) {
      defaults.remove(key);
    }
  }
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.post(std::string(BaselineStore::kStorageChangedNotification));
  center.post(std::string(BaselineStore::kHistoryChangedNotification));
  center.post(std::string(FeatureGuideProgressStore::didChangeNotification));
  return {};
}

}  // namespace quorrel
