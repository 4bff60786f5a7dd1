#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// One accounted part of the memory a viewer retains for presentation (leaves, bitmaps, rows).
struct QuorrelCLIViewerPresentationComponent {
  std::string kind;  // snake_case, such as "treemap_leaves"
  std::uint64_t allocationCount = 0;
  std::uint64_t elementCount = 0;
  std::uint64_t logicalStringUTF8Bytes = 0;
  std::optional<std::uint64_t> sharedCoreStringUTF8Bytes;
  std::uint64_t exactKnownBitmapBackingBytes = 0;
  std::uint64_t estimatedRetainedBytes = 0;
  std::vector<std::string> evidence;  // how the figures were obtained

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIViewerPresentationComponent> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIViewerPresentationComponent&,
                         const QuorrelCLIViewerPresentationComponent&) = default;
};

}  // namespace quorrel
