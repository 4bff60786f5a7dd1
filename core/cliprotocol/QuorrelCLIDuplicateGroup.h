#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One physical copy in a duplicate group; hard links of one object are one copy with many paths.
struct QuorrelCLIDuplicateObject {
  std::int64_t logicalBytes = 0;
  std::int64_t allocatedBytes = 0;
  std::uint32_t linkCount = 0;
  std::vector<std::string> paths;  // exact bytes, through the file-name form

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIDuplicateObject> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIDuplicateObject&, const QuorrelCLIDuplicateObject&) = default;
};

// One verified group of identical files in a results page.
struct QuorrelCLIDuplicateGroup {
  std::string id;
  std::int64_t logicalBytesPerObject = 0;
  std::vector<QuorrelCLIDuplicateObject> objects;
  std::int64_t allocatedBytesUpperBound = 0;
  bool allocatedByteUpperBoundOverflowed = false;  // the key's "Byte" is singular on the wire
  // Both present exactly when the group's physical allocation was measured.
  std::optional<std::int64_t> distinctAllocatedDuplicateBytes;
  std::optional<std::int64_t> sharedExtentBytesWithinGroup;

  static QuorrelCLIDuplicateGroup from(const VerifiedDuplicateGroup& group);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIDuplicateGroup> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIDuplicateGroup&, const QuorrelCLIDuplicateGroup&) = default;
};

}  // namespace quorrel
