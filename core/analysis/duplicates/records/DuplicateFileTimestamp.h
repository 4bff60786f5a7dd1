#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// A file time exactly as the file system reports it (struct timespec), never rounded or clamped:
// the engine compares times for equality to tell whether a file changed.
struct DuplicateFileTimestamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  // {"seconds", "nanoseconds"}, both required.
  nlohmann::json toJson() const;
  static JsonResult<DuplicateFileTimestamp> fromJson(const nlohmann::json& json);

  friend bool operator==(const DuplicateFileTimestamp&, const DuplicateFileTimestamp&) = default;
};

}  // namespace quorrel
