#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/viewer/window/AccessWaitPresentation.h"

namespace quorrel {

// The view-local state of one window's chip and what it shows now. Each window keeps its own, so
// dismissing a failure in one window leaves it shown in the others.
struct AccessWaitChip {
  enum class Appearance { hidden, waiting, failure, cancellation };

  // How long a cancellation note stays, and how often a shown one is looked at again.
  static constexpr Clock::Duration cancellationNoteDuration = std::chrono::seconds(4);
  static constexpr Clock::Duration cancellationRefreshInterval = std::chrono::milliseconds(500);

  std::optional<std::uint64_t> dismissedFailureID;
  bool showDetail = false;  // the evidence popover is open

  // A cancellation shows while less than 4 seconds passed since it (a clock set back shows it
  // too); a failure until this chip dismissed that very failure.
  Appearance appearance(const std::optional<AccessWaitPresentation>& presentation, Clock::TimePoint now) const;

  // The failure's popover "Dismiss": this failure stays hidden here, and the popover closes.
  void dismissFailure(std::uint64_t id) {
    dismissedFailureID = id;
    showDetail = false;
  }

  // The accessibility label of what shows: the waiting text, prefixed for a failure or a
  // cancellation; empty when hidden.
  static std::string accessibilityLabel(Appearance appearance, AccessWaitKind kind);
};

}  // namespace quorrel
