#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/index/metadata/FilesystemIdentityDomain.h"
#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// A table keyed by file identity that keeps entries of the primary device under their inode
// alone and all others (every entry, when the primary device is unknown) under the whole
// identity.
template <typename Value>
class DeviceScopedIdentityTable {
 public:
  DeviceScopedIdentityTable() = default;
  explicit DeviceScopedIdentityTable(FilesystemIdentityDomain domain) : domain_(domain) {}

  const FilesystemIdentityDomain& domain() const noexcept { return domain_; }
  const std::unordered_map<std::uint64_t, Value>& localByInode() const noexcept { return localByInode_; }
  const std::unordered_map<HardlinkID, Value>& foreignByIdentity() const noexcept { return foreignByIdentity_; }
  std::size_t size() const noexcept { return localByInode_.size() + foreignByIdentity_.size(); }
  // Makes room for `count` entries, as a rebuild that expects the size of the table it replaces.
  void reserve(std::size_t count) {
    if (domain_.primaryDevice) {
      localByInode_.reserve(count);
    } else {
      foreignByIdentity_.reserve(count);
    }
  }

  const Value* value(const HardlinkID& identity) const {
    if (isLocal(identity)) {
      const auto found = localByInode_.find(identity.ino);
      return found == localByInode_.end() ? nullptr : &found->second;
    }
    const auto found = foreignByIdentity_.find(identity);
    return found == foreignByIdentity_.end() ? nullptr : &found->second;
  }
  Value* value(const HardlinkID& identity) {
    return const_cast<Value*>(std::as_const(*this).value(identity));
  }

  void set(const HardlinkID& identity, Value value) {
    if (isLocal(identity)) {
      localByInode_.insert_or_assign(identity.ino, std::move(value));
    } else {
      foreignByIdentity_.insert_or_assign(identity, std::move(value));
    }
  }

  std::optional<Value> remove(const HardlinkID& identity) {
    if (isLocal(identity)) {
      return take(localByInode_, identity.ino);
    }
    return take(foreignByIdentity_, identity);
  }

  // For string values: stored strings of 16 bytes or more, kept by the owner of a string table.
  std::int64_t heapBackedStringValueCount = 0;
  std::uint64_t heapBackedStringValueUTF8ByteCount = 0;
  std::uint64_t heapBackedStringValueEstimatedBytes = 0;

 private:
  bool isLocal(const HardlinkID& identity) const noexcept {
    return domain_.primaryDevice.has_value() && *domain_.primaryDevice == identity.dev;
  }

  template <typename Map, typename Key>
  static std::optional<Value> take(Map& map, const Key& key) {
    const auto found = map.find(key);
    if (found == map.end()) {
      return std::nullopt;
    }
    std::optional<Value> value(std::move(found->second));
    map.erase(found);
    return value;
  }

  FilesystemIdentityDomain domain_;
  std::unordered_map<std::uint64_t, Value> localByInode_;
  std::unordered_map<HardlinkID, Value> foreignByIdentity_;
};

}  // namespace quorrel
