#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/JsonReader.h"
#include "core/coverage/records/ScanExclusionOrigin.h"

namespace quorrel {

// One exclusion rule as the coverage shows it: its stable code ("system_volume", ...,
// "custom_pattern" for every user pattern), its origin and the pattern as the user sees it.
struct ScanExclusionDescriptor {
  std::string code;
  ScanExclusionOrigin origin = ScanExclusionOrigin::builtIn;
  std::string displayPattern;

  // {"code": "...", "origin": "built_in", "displayPattern": "..."}; all three keys required. A
  // pattern may name a file, so it takes the exact file-name form (FileNameJson.h).
  nlohmann::ordered_json toJson() const;
  static JsonResult<ScanExclusionDescriptor> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanExclusionDescriptor&, const ScanExclusionDescriptor&) = default;
};

}  // namespace quorrel
