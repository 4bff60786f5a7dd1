/*
 * Holds all notes under one stamp, which writing and looking up both check first, so a note is
 * answered only under the stamp it was made with.
 */
#include "core/volume/actor/ScannedOwnerNames.h"

namespace quorrel {

void ScannedOwnerNames::note(const HardlinkID& identity, std::string_view path, std::int64_t size,
                             const Stamp& stamp) {
  holdAgainst(stamp);
  owners_.insert_or_assign(identity, Owner{std::string(path), size});
}

const ScannedOwnerNames::Owner* ScannedOwnerNames::find(const HardlinkID& identity, const Stamp& stamp) {
  holdAgainst(stamp);
  const auto found = owners_.find(identity);
  // Points into the table: a changed stamp or clear() invalidates it.
  return found != owners_.end() ? &found->second : nullptr;
}

void ScannedOwnerNames::holdAgainst(const Stamp& stamp) noexcept {
  if (stamp != stamp_) {
    clear();
    stamp_ = stamp;
  }
}

void ScannedOwnerNames::clear() noexcept {
  // Swapping with an empty table frees the buckets too, which the map's own clear() need not do.
  std::unordered_map<HardlinkID, Owner>().swap(owners_);
}

}  // namespace quorrel
