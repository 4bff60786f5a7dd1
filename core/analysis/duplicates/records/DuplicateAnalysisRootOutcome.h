#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/analysis/duplicates/records/DuplicateAnalysisRootStatus.h"

namespace quorrel {

// Whether one root of a run was analysed, and if not, why, in words for people.
struct DuplicateAnalysisRootOutcome {
  std::string rootPath;
  DuplicateAnalysisRootStatus status = DuplicateAnalysisRootStatus::included;
  std::optional<std::string> message;  // absent for included; one of the texts below otherwise

  // The root's device cannot be read (also used when a result's root is no longer available).
  static constexpr std::string_view unavailableRootMessage =
      "This folder or volume is unavailable or was ejected. Reconnect it, then try again.";
  static constexpr std::string_view nonLocalRootMessage =
      "Verified Duplicates checks only filesystems Linux positively identifies as local. This root was skipped.";
  static constexpr std::string_view localCheckTimedOutMessage =
      "Quorrel could not confirm that this root is local before the safety deadline, so Verified Duplicates "
      "skipped it.";
  static constexpr std::string_view workersBusyMessage =
      "Quorrel could not safely inspect this root while filesystem workers were busy, so Verified Duplicates "
      "skipped it.";

  friend bool operator==(const DuplicateAnalysisRootOutcome&, const DuplicateAnalysisRootOutcome&) = default;
};

}  // namespace quorrel
