#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecordState.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One command from the tool to the app, as one JSON line. A single record carries the options of
// every command; each command uses the few that concern it and the service judges the values.
struct QuorrelCLIRequest {
  std::int64_t version = 0;
  std::string requestID;
  std::string command;
  std::optional<std::string> rootPath;
  std::optional<std::string> refreshRate;
  std::optional<std::string> safeModeOperation;
  std::optional<bool> watch;
  std::optional<bool> openViewer;
  std::optional<bool> includeDiagnostics;
  std::optional<std::string> viewerVisualization;
  std::optional<bool> closeViewer;
  std::optional<double> viewerTimeoutSeconds;
  std::optional<QuorrelCLIAnalyticsRecordState> analyticsState;
  std::optional<std::int64_t> analyticsLimit;
  std::optional<InvestigationQuery> investigationQuery;
  std::optional<std::int64_t> duplicateMinimumLogicalBytes;
  std::optional<std::int64_t> duplicateLimit;
  std::optional<std::string> duplicateCursor;
  std::optional<std::string> rescanPath;
  // Left out when the request is built; the tool fills both in just before sending: a fresh nonce,
  // and the proof of it under the endpoint descriptor's secret (QuorrelCLIExchangeProof).
  std::optional<std::string> authorization;
  std::optional<std::string> nonce;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIRequest> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIRequest&, const QuorrelCLIRequest&) = default;
};

}  // namespace quorrel
