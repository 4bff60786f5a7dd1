#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// One physical file: the file system's device number (the full 64-bit dev_t) and the inode. Two
// paths with the same identity are hard links of one object.
struct DuplicatePhysicalIdentity {
  std::uint64_t deviceID = 0;
  std::uint64_t inode = 0;

  // {"deviceID", "inode"}, both required.
  nlohmann::json toJson() const;
  static JsonResult<DuplicatePhysicalIdentity> fromJson(const nlohmann::json& json);

  friend bool operator==(const DuplicatePhysicalIdentity&, const DuplicatePhysicalIdentity&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::DuplicatePhysicalIdentity> {
  std::size_t operator()(const quorrel::DuplicatePhysicalIdentity& identity) const noexcept;
};
