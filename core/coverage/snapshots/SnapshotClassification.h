#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Who owns a local snapshot: Time Machine on this volume (confirmed by its own list), Time Machine
// on a backup volume, the system or a system update, or anyone else.
enum class SnapshotClassification {
  timeMachineLocal,
  timeMachineDestinationBackup,
  macOSSystemOrUpdate,
  thirdPartyOrUnknown,
};

template <>
struct RawValueNames<SnapshotClassification> {
  static constexpr std::array<std::string_view, 4> names{"time_machine_local", "time_machine_destination_backup",
                                                          "macos_system_or_update", "third_party_or_unknown"};
};

}  // namespace quorrel
