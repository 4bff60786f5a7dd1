#include "core/coverage/snapshots/SnapshotVolumeRole.h"

#include "platform/text/UnicodeText.h"

namespace quorrel {

SnapshotVolumeRole snapshotVolumeRole(const std::optional<std::vector<std::string>>& roles) {
  if (!roles || roles->empty()) {
    return SnapshotVolumeRole::source;
  }
  if (roles->size() > 1) {
    return SnapshotVolumeRole::unknown;
  }
  const std::string role = lowercased(trimmingWhitespaceAndNewlines(roles->front()));
  // "source" and "unknown" are our own words, never a role the listing gives.
  if (role == rawValue(SnapshotVolumeRole::source) || role == rawValue(SnapshotVolumeRole::unknown)) {
    return SnapshotVolumeRole::unknown;
  }
  return fromRawValue<SnapshotVolumeRole>(role).value_or(SnapshotVolumeRole::unknown);
}

}  // namespace quorrel
