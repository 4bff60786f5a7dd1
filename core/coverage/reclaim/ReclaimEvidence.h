#pragma once

#include <expected>
#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Where one figure of a reclaim estimate was read, and when.
struct ReclaimEvidence {
  enum class Source {
    scanAllocatedBytes,           // the allocated size the scan indexed
    filesystemAvailableCapacity,  // the volume's available capacity as the file system reported it
  };

  Source source = Source::scanAllocatedBytes;
  Timestamp observedAt;

  // {"source": "scan_allocated_bytes", "observedAt": "2026-12-14T08:02:22Z"}
  nlohmann::ordered_json toJson() const;
  static std::expected<ReclaimEvidence, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ReclaimEvidence&, const ReclaimEvidence&) = default;
};

template <>
struct RawValueNames<ReclaimEvidence::Source> {
  static constexpr std::array<std::string_view, 2> names{"scan_allocated_bytes", "filesystem_available_capacity"};
};

}  // namespace quorrel
