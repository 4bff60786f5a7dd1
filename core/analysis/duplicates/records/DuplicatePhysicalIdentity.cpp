/*
 * Gives a file's device and inode pair its JSON form and its hash, so that it can serve as a key
 * in unordered containers.
 */
#include "core/analysis/duplicates/records/DuplicatePhysicalIdentity.h"

#include "platform/hash/HashCombine.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json DuplicatePhysicalIdentity::toJson() const { return {{"deviceID", deviceID}, {"inode", inode}}; }

JsonResult<DuplicatePhysicalIdentity> DuplicatePhysicalIdentity::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Device first, as the struct declares them; both are the same type, so the compiler would not
  // notice a swap.
  DuplicatePhysicalIdentity identity{fields.required<std::uint64_t>("deviceID"),
                                     fields.required<std::uint64_t>("inode")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return identity;
}

}  // namespace quorrel

// Feeds both numbers because an inode is unique only within its device. These are the same fields
// that equality compares, so equal identities hash alike, as unordered containers require.
std::size_t std::hash<quorrel::DuplicatePhysicalIdentity>::operator()(
    const quorrel::DuplicatePhysicalIdentity& identity) const noexcept {
  std::size_t seed = 0;
  quorrel::hashFeed(seed, identity.deviceID);
  quorrel::hashFeed(seed, identity.inode);
  return seed;
}
