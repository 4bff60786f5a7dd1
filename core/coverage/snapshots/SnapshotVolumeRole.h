#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The role of the volume whose local snapshots are listed. `source` is a volume without any role;
// `unknown` one with several roles or one not recognised.
enum class SnapshotVolumeRole { source, data, system, update, backup, preboot, recovery, vm, unknown };

template <>
struct RawValueNames<SnapshotVolumeRole> {
  static constexpr std::array<std::string_view, 9> names{"source", "data",     "system", "update", "backup",
                                                          "preboot", "recovery", "vm",     "unknown"};
};

// The role a volume's role list gives: none (absent or empty) is source, several are unknown, and
// one is matched trimmed and lower-cased ("data", "system", ...; anything else is unknown).
SnapshotVolumeRole snapshotVolumeRole(const std::optional<std::vector<std::string>>& roles);

}  // namespace quorrel
