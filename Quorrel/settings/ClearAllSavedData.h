#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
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

// Removes both folders, never following a link. A folder that cannot be removed (or no data
// folder at all: never a shared one in its place) fails at once. Blocks: the folders may lie on a
// network volume, so call it off the main queue.
std::expected<void, FileError> removeSavedDataFolders(const SavedDataFolders& folders);

// Restores every default setting, removes every "quorrel." key and announces that the Growth
// history and the guide progress are gone. Main queue.
void forgetSavedSettings(UserDefaults& defaults);

// Long enough for a data folder of many saved scans on a slow disk.
inline constexpr double clearAllSavedDataDeadlineSeconds = 60;

// The whole clear, without blocking the main queue: the folders are removed on a blocking-work
// thread under a deadline of `deadlineSeconds`, then, only once both are gone, the settings are
// forgotten on `mainQueue`, and `done` is told there either way.
void clearAllSavedData(std::shared_ptr<UserDefaults> defaults, SavedDataFolders folders, Executor& mainQueue,
                       Clock& clock, double deadlineSeconds,
                       std::move_only_function<void(std::expected<void, FileError>)> done);

}  // namespace quorrel
