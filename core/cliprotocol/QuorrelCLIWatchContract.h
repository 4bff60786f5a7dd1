#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether Watch keeps a root live, as a volume status reports it.
enum class QuorrelCLIWatchState { snapshot, disabled, watching, degraded };

template <>
struct RawValueNames<QuorrelCLIWatchState> {
  static constexpr std::array<std::string_view, 4> names{"snapshot", "disabled", "watching", "degraded"};
};

// How much a watched root puts at stake: a whole volume or one folder.
enum class QuorrelCLIWatchRiskCategory { folder, wholeVolume };

template <>
struct RawValueNames<QuorrelCLIWatchRiskCategory> {
  static constexpr std::array<std::string_view, 2> names{"folder", "whole_volume"};
};

namespace QuorrelCLIWatchContract {

// What Watch promises; the app puts it into every volume status.
inline constexpr std::string_view degradationContract =
    "Watch is best effort. Event loss or recovery failure can degrade it to the last coherent completed scan; the "
    "viewer, authorization, and retained tree stay available. Resuming performs coherent recovery and does not claim "
    "the paused snapshot is current.";

}  // namespace QuorrelCLIWatchContract

namespace QuorrelCLISafeModeContract {

// The refusal of a file-system action while Read-Only Mode is on, and the actions it governs.
inline constexpr std::string_view rejectionCode = "safe_mode_enabled";
inline constexpr std::string_view remediation =
    "Turn off Read-Only Mode in Quorrel Settings > Safety, then retry the filesystem action.";
inline constexpr std::array<std::string_view, 5> operations{"reveal", "move-to-trash", "delete", "compress",
                                                            "restore-from-trash"};

}  // namespace QuorrelCLISafeModeContract

}  // namespace quorrel
