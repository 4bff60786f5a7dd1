/*
 * Keeps sizes under one stamp; a call with a different stamp empties the table before it notes or
 * looks up anything.
 */
#include "core/volume/actor/ScannedOwnerSizes.h"

namespace quorrel {

void ScannedOwnerSizes::note(const HardlinkID& identity, std::int64_t size, const Stamp& stamp) {
  holdAgainst(stamp);
  sizes_.set(identity, size);
}

std::optional<std::int64_t> ScannedOwnerSizes::size(const HardlinkID& identity, const Stamp& stamp) {
  holdAgainst(stamp);
  const std::int64_t* noted = sizes_.value(identity);
  // Copied out, so the answer outlives a later drop of the table.
  return noted != nullptr ? std::optional(*noted) : std::nullopt;
}

void ScannedOwnerSizes::holdAgainst(const Stamp& stamp) {
  if (stamp != stamp_) {
    clear();
    stamp_ = stamp;
  }
}

void ScannedOwnerSizes::clear() {
  if (!sizes_.empty()) {
    // The new table takes over the old one's identity domain, so later notes are keyed as before.
    sizes_ = DeviceScopedIdentityTable<std::int64_t>(sizes_.domain());
  }
}

}  // namespace quorrel
