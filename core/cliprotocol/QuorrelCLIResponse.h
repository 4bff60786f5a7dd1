#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecord.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryResult.h"
#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIUpdateStatus.h"
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The app's one reply to one request, as one JSON line. Refusals are replies too: `ok` false, a
// stable snake_case `code` and a sentence in `message`.
struct QuorrelCLIResponse {
  std::int64_t version = 0;
  std::string requestID;
  bool ok = false;
  std::string code;
  std::optional<std::string> message;
  bool appRunning = false;
  std::optional<std::string> refreshRate;
  std::optional<bool> safeModeEnabled;
  std::optional<std::string> remediation;
  std::optional<std::string> requestedRootPath;
  std::optional<std::string> candidateRootPath;
  std::vector<QuorrelCLIVolumeStatus> volumes;
  std::optional<std::vector<QuorrelCLIVolumeStatus>> scans;
  std::optional<QuorrelCLIAnalyticsSnapshot> analytics;
  std::optional<std::vector<QuorrelCLIAnalyticsRecord>> analyticsRecords;
  std::optional<QuorrelCLIPrivacySafeDiagnostics> diagnosticsExport;
  std::optional<QuorrelCLIInvestigationQueryResult> investigationQueryResult;
  std::optional<InvestigationQueryExecutionError> investigationQueryError;
  std::optional<QuorrelCLIDuplicateAnalysis> duplicateAnalysis;
  std::optional<QuorrelCLIUpdateStatus> updates;
  std::optional<double> operationDurationMilliseconds;
  std::optional<QuorrelCLIInstanceIdentity> instance;
  // The app's proof of the request's nonce (QuorrelCLIExchangeProof): on every reply to a request
  // that proved the secret, never on a refusal before that. The tool drops it once checked.
  std::optional<std::string> proof;

  // This reply as answered by `identity`; nothing else changes.
  QuorrelCLIResponse withInstance(const QuorrelCLIInstanceIdentity& identity) const;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIResponse> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIResponse&, const QuorrelCLIResponse&) = default;
};

}  // namespace quorrel
