#pragma once

#include <string_view>

#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether the restore points of an inventory may be purged, and if not, the first reason why.
enum class LocalSnapshotPurgeAvailability {
  available,
  noVerifiedRestorePoints,
  unverifiedInventory,
  readOnlyMode,
  appStoreEdition,
  unsupportedOperatingSystem,
};

template <>
struct RawValueNames<LocalSnapshotPurgeAvailability> {
  static constexpr std::array<std::string_view, 6> names{
      "available",      "no_verified_restore_points", "unverified_inventory",
      "read_only_mode", "app_store_edition",          "unsupported_operating_system"};
};

// The sentence shown for it, also as the help of the purge button.
std::string_view localSnapshotPurgeAvailabilityMessage(LocalSnapshotPurgeAvailability availability);

// Identity first (restore points present, no problem, every one fingerprinted, one volume), then
// the settings and the build: Read-Only Mode, the distribution, a tested system.
LocalSnapshotPurgeAvailability localSnapshotPurgeAvailability(const LocalSnapshotInventory& inventory,
                                                              bool readOnlyMode, bool purgeCapabilityAvailable,
                                                              bool operatingSystemTested);

}  // namespace quorrel
