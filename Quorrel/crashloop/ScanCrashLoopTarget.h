#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextWriter.h"

namespace quorrel {

// One scan location as crash-loop protection remembers it. Incidents are grouped by `stableKey`
// alone; path and label are what the newest incident shows.
struct ScanCrashLoopTarget {
  std::string stableKey;     // the location's identity across launches: 1 to 512 bytes
  std::string rootPath;      // absolute, at most 4096 bytes
  std::string displayLabel;  // cleaned by sanitizedDisplayLabel

  // None when the key or the root breaks its bounds; the label is cleaned.
  static std::optional<ScanCrashLoopTarget> make(std::string stableKey, std::string rootPath,
                                                 std::string_view displayLabel);

  // Whether a target read back from disk keeps the bounds and a clean label.
  bool isValid() const;

  void write(JsonTextWriter& writer) const;
  // Reads the fields alone; isValid() checks them.
  static JsonResult<ScanCrashLoopTarget> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanCrashLoopTarget&, const ScanCrashLoopTarget&) = default;
};

}  // namespace quorrel
