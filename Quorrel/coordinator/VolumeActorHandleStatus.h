#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where the scan of one root the coordinator holds stands, as the status menu shows it.
enum class VolumeActorHandleStatus { idle, scanning, watching, snapshot, aborted, disconnected };

template <>
struct RawValueNames<VolumeActorHandleStatus> {
  static constexpr std::array<std::string_view, 6> names{"idle",     "scanning", "watching",
                                                         "snapshot", "aborted",  "disconnected"};
};

}  // namespace quorrel
