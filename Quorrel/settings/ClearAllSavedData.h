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

// Long enough for a data folder of many saved scans on a slow disk.
inline constexpr double clearAllSavedDataDeadlineSeconds = 60;

// The whole clear, without blocking the main queue: both folders are removed, never following a
// link, on a blocking-work thread under a deadline of `deadlineSeconds` (a folder that cannot go,
// or no data folder at all: never a shared one in its place, fails at once); only once both are
// gone, every default setting is restored on `mainQueue`, every "quorrel." key removed and the
// end of the Growth history and the guide progress announced. `done` is told there either way.
void clearAllSavedData(std::shared_ptr<UserDefaults> defaults, SavedDataFolders folders, Executor& mainQueue,
                       Clock& clock, double deadlineSeconds,
                       std::move_only_function<void(std::expected<void, FileError>)> done);

}  // namespace quorrel
