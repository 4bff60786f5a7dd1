#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/defaults/UserDefaults.h"
#include "platform/fs/FileError.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {

// The folders Clear All Saved Data erases. The settings themselves live in the configuration
// folder and go key by key; reports under Logs stay.
struct SavedDataFolders {
  std::optional<std::string> data;        // $XDG_DATA_HOME/Quorrel
  std::optional<std::string> crashGuard;  // $XDG_STATE_HOME/Quorrel/scan-crash-guard

  static SavedDataFolders of(const XdgEnvironment& environment);
};

// Removes both folders, never following a link, then restores every default setting, removes
// every "quorrel." key and announces that the Growth history and the guide progress are gone.
// A folder that cannot be removed (or no data folder at all: never a shared one in its place)
// fails at once, before any setting is touched. Runs on the main queue: the folders are local.
std::expected<void, FileError> clearAllSavedData(UserDefaults& defaults, const SavedDataFolders& folders);

}  // namespace quorrel
