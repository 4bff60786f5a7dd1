#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIDiagnosticSamplePhase.h"
#include "core/cliprotocol/QuorrelCLITimelineSampleDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIViewerControlDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"
#include "platform/json/JsonReader.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// A developer probe of one exact scan root: its runtime, viewer and the process's memory, after
// an optional viewer operation.
struct QuorrelCLIExactRootDeveloperDiagnostics {
  double capturedAtUnixSeconds = 0;
  std::optional<QuorrelCLIDiagnosticSamplePhase> runtimeSamplePhase;
  std::optional<bool> runtimePresentAfterOperation;
  std::string exactRootPath;  // exact bytes, through the file-name form
  std::optional<QuorrelCLITimelineSampleDiagnostics> currentTimelineSample;
  Uuid actorInstanceID;
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;
  bool viewerPresent = false;
  std::optional<QuorrelCLIVisualizationDiagnostics> viewer;
  std::optional<std::uint64_t> processPhysicalFootprintBytes;
  std::uint64_t installedPhysicalMemoryBytes = 0;
  std::string processMemoryMeasurement;
  bool automaticCompletedScanReleaseEnabled = true;
  std::int64_t maximumRetainedClosedScans = 0;
  std::optional<QuorrelCLIViewerControlDiagnostics> control;  // absent without a viewer operation

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIExactRootDeveloperDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIExactRootDeveloperDiagnostics&,
                         const QuorrelCLIExactRootDeveloperDiagnostics&) = default;
};

}  // namespace quorrel
