#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/coordinator/DistributionMode.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What the menus, the settings and the command line show about software updates. This build has
// no update feed: the surface is visible, says updates are unavailable and why, and never offers
// a check.
struct SoftwareUpdateSnapshot {
  enum class Visibility { visible, omitted };
  enum class Phase { unavailable };

  Visibility visibility = Visibility::visible;
  Phase phase = Phase::unavailable;
  bool canCheckNow = false;
  std::string summary;
  std::string currentVersion;
  std::string currentBuild;

  friend bool operator==(const SoftwareUpdateSnapshot&, const SoftwareUpdateSnapshot&) = default;
};

template <>
struct RawValueNames<SoftwareUpdateSnapshot::Visibility> {
  static constexpr std::array<std::string_view, 2> names{"visible", "omitted"};
};

template <>
struct RawValueNames<SoftwareUpdateSnapshot::Phase> {
  static constexpr std::array<std::string_view, 1> names{"unavailable"};
};

class SoftwareUpdateSurface {
 public:
  static constexpr std::string_view unconfiguredSummary =
      "Software update metadata is not configured for this Direct build.";

  SoftwareUpdateSurface(DistributionMode mode, const BundleInfo& bundle, bool isRecoverySession);

  const SoftwareUpdateSnapshot& snapshot() const { return snapshot_; }
  bool isRecoverySession() const { return isRecoverySession_; }

 private:
  SoftwareUpdateSnapshot snapshot_;
  bool isRecoverySession_ = false;
};

}  // namespace quorrel
