#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIViewerPipelineActivity.h"
#include "core/cliprotocol/QuorrelCLIViewerPresentationComponent.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// An estimate, captured at one instant, of the memory a viewer retains for its visualisations
// beside the shared index tree, with the busy flags of its computations.
struct QuorrelCLIViewerPresentationDiagnostics {
  double capturedAtUnixSeconds = 0;
  std::string modelIdentifier;
  std::int64_t schemaVersion = 0;
  std::uint64_t payloadRevision = 0;
  std::uint64_t estimatedRetainedBytes = 0;
  std::optional<std::uint64_t> logicalStringUTF8Bytes;
  std::optional<std::uint64_t> sharedCoreStringUTF8Bytes;
  std::uint64_t exactKnownBitmapBackingBytes = 0;
  bool excludesCoreSnapshotTree = true;
  bool isPartialEstimate = true;
  std::vector<QuorrelCLIViewerPresentationComponent> components;
  std::vector<std::string> unestimated;  // memory categories left out of the estimate
  QuorrelCLIViewerPipelineActivity pipeline;

  // Lists are always written, empty ones as empty arrays.
  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIViewerPresentationDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIViewerPresentationDiagnostics&,
                         const QuorrelCLIViewerPresentationDiagnostics&) = default;
};

}  // namespace quorrel
