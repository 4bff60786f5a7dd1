#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "Quorrel/actions/ActionRequestKind.h"
#include "Quorrel/analytics/AnalyticsReleaseChannel.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The channel a build is made for, fixed by the bundle key "QuorrelDistributionMode".
enum class DistributionMode { development, direct, appStore };

template <>
struct RawValueNames<DistributionMode> {
  static constexpr std::array<std::string_view, 3> names{"development", "direct", "app-store"};
};

// The mode of a bundle: "direct" or "app-store" exactly; anything else, or no key, is a
// development build.
DistributionMode distributionModeOf(const BundleInfo& bundle);

// The features that differ between the builds.
struct DistributionCapabilities {
  bool includesCLI = false;                     // the command-line tool and the app's service for it
  bool includesFinderCompression = false;       // the compress file action
  bool includesLocalRestorePointPurge = false;  // the storage dashboard may purge local snapshots
  bool requiresAuthorizedRoots = false;         // scan locations must be authorised first
  AnalyticsReleaseChannel analyticsReleaseChannel = AnalyticsReleaseChannel::development;

  static DistributionCapabilities of(DistributionMode mode);
  // The capabilities of the running program's own bundle.
  static DistributionCapabilities current();

  // The file actions offered, in menu order: reveal, move to trash, delete, then compress when
  // the build includes it.
  std::vector<ActionRequestKind> availableActionKinds() const;

  friend bool operator==(const DistributionCapabilities&, const DistributionCapabilities&) = default;
};

}  // namespace quorrel
