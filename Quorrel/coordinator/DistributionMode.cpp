/*
 * Turns the bundle's mode text into a DistributionMode and that into a fixed row of capabilities;
 * current() chains the two for the running program.
 */
#include "Quorrel/coordinator/DistributionMode.h"

namespace quorrel {

DistributionMode distributionModeOf(const BundleInfo& bundle) {
  const auto text = bundle.stringValue("QuorrelDistributionMode");
  const auto mode = text ? fromRawValue<DistributionMode>(*text) : std::nullopt;
  return mode.value_or(DistributionMode::development);
}

DistributionCapabilities DistributionCapabilities::of(DistributionMode mode) {
  switch (mode) {
    // The values fill the fields in declaration order, so reordering the struct's fields would
    // silently swap the flags.
    case DistributionMode::development: return {true, true, true, false, AnalyticsReleaseChannel::development};
    case DistributionMode::direct: return {true, true, true, false, AnalyticsReleaseChannel::direct};
    case DistributionMode::appStore: return {false, false, false, true, AnalyticsReleaseChannel::appStore};
  }
  // Reached only by a value outside the enumerators; development has its own case, so the call
  // does not recurse further.
  return of(DistributionMode::development);
}

DistributionCapabilities DistributionCapabilities::current() { return of(distributionModeOf(BundleInfo::main())); }

std::vector<ActionRequestKind> DistributionCapabilities::availableActionKinds() const {
  std::vector<ActionRequestKind> kinds{ActionRequestKind::reveal, ActionRequestKind::moveToTrash,
                                       ActionRequestKind::delete_};
  if (includesFinderCompression) {
    kinds.push_back(ActionRequestKind::compress);
  }
  return kinds;
}

}  // namespace quorrel
