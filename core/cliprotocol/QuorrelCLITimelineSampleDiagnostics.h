#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// A fresh measurement of the app process's memory, taken when developer diagnostics are put
// together.
struct QuorrelCLITimelineSampleDiagnostics {
  static constexpr std::int64_t currentSchemaVersion = 2;
  static constexpr std::string_view schemaIdentifier = "quorrel.memory-timeline-measured.v1";

  std::int64_t schemaVersion = currentSchemaVersion;
  std::string modelIdentifier{schemaIdentifier};
  double recordedAtUnixSeconds = 0;
  std::uint64_t processPhysicalFootprintBytes = 0;
  std::string processMemoryMeasurement;  // names the source of the footprint figure
  std::optional<std::uint64_t> totalSystemBytes;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLITimelineSampleDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLITimelineSampleDiagnostics&,
                         const QuorrelCLITimelineSampleDiagnostics&) = default;
};

}  // namespace quorrel
