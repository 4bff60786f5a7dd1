#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/ScanRootKind.h"
#include "core/documents/savedscan/RedactedCoverage.h"
#include "core/documents/savedscan/RedactedStorageAccounting.h"
#include "core/index/records/NodeKind.h"
#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What was scanned, without its label: a volume or a folder.
struct RedactedSourceRoot {
  ScanRootKind kind = ScanRootKind::directory;

  nlohmann::json toJson() const;
  static JsonResult<RedactedSourceRoot> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactedSourceRoot&, const RedactedSourceRoot&) = default;
};

// The totals of a scan's root item; nothing below it.
struct RedactedScan {
  NodeKind rootKind = NodeKind::directory;
  std::int64_t totalSizeBytes = 0;
  std::int64_t fileCount = 0;
  std::int64_t topLevelItemCount = 0;  // the root's direct children

  nlohmann::json toJson() const;
  static JsonResult<RedactedScan> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactedScan&, const RedactedScan&) = default;
};

// What every summary leaves out, stated the same way whatever the source held.
struct RedactionEvidence {
  static constexpr std::string_view kLevel = "summary";
  static constexpr std::array<std::string_view, 6> kOmittedSensitiveFields{
      "paths", "filenames", "source_root_label", "exclusion_patterns", "unreadable_paths", "access_preflight_paths"};

  std::string level{kLevel};
  std::vector<std::string> omittedSensitiveFields{kOmittedSensitiveFields.begin(), kOmittedSensitiveFields.end()};

  nlohmann::json toJson() const;
  static JsonResult<RedactionEvidence> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactionEvidence&, const RedactionEvidence&) = default;
};

// A saved scan's totals, coverage counts and storage-accounting figures, safe to share: no path,
// name, label, pattern or per-item datum of the scan. Built by SavedScanRedactedSummaryExporter;
// nothing in the app reads one back, but the JSON decodes to the same value.
struct SavedScanRedactedSummary {
  static constexpr std::int64_t kSchemaVersion = 1;
  static constexpr std::string_view kFormatIdentifier = "com.norrick.Quorrel.redacted-scan-summary";

  std::int64_t schemaVersion = kSchemaVersion;
  std::string formatIdentifier{kFormatIdentifier};
  Timestamp exportedAt{};
  Timestamp capturedAt{};
  RedactedSourceRoot sourceRoot;
  RedactedScan scan;
  RedactedCoverage coverage;
  std::optional<RedactedStorageAccounting> storageAccounting;
  RedactionEvidence redaction;

  // The field names as keys at every level, absent values left out, dates in the one date form
  // (platform/format/DateText.h). Decoding reads a missing or null optional key as absent.
  nlohmann::json toJson() const;
  static JsonResult<SavedScanRedactedSummary> fromJson(const nlohmann::json& json);

  friend bool operator==(const SavedScanRedactedSummary&, const SavedScanRedactedSummary&) = default;
};

}  // namespace quorrel
