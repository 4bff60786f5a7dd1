/*
 * Writes and reads a file time as two separate integers, so no precision is lost on the way
 * through JSON.
 */
#include "core/analysis/duplicates/records/DuplicateFileTimestamp.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

// The library turns a list of pairs that each start with a string into an object, not an array.
nlohmann::json DuplicateFileTimestamp::toJson() const { return {{"seconds", seconds}, {"nanoseconds", nanoseconds}}; }

JsonResult<DuplicateFileTimestamp> DuplicateFileTimestamp::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Seconds first, as in the struct: both are 64-bit integers, so a swap would go unnoticed.
  DuplicateFileTimestamp timestamp{fields.required<std::int64_t>("seconds"),
                                   fields.required<std::int64_t>("nanoseconds")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return timestamp;
}

}  // namespace quorrel
