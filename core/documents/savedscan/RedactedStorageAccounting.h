#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/storage/StorageAccountingCompleteness.h"
#include "core/coverage/storage/StorageAccountingConsistency.h"
#include "core/coverage/storage/StorageAccountingEvidenceLevel.h"
#include "core/coverage/storage/StorageAccountingProvenance.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One evidence line of a storage accounting without its title and detail texts. Its code is kept
// only when it is one the accounting itself produces; any other text could carry anything.
struct RedactedStorageEvidence {
  static constexpr std::string_view kUnrecognizedCode = "unrecognized_storage_evidence";

  std::string code;
  StorageAccountingEvidenceLevel level = StorageAccountingEvidenceLevel::information;
  std::optional<std::int64_t> amountBytes;

  nlohmann::json toJson() const;
  static JsonResult<RedactedStorageEvidence> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactedStorageEvidence&, const RedactedStorageEvidence&) = default;
};

// A volume's storage accounting as figures and verdicts only: every figure and its presence kept
// unchanged, the evidence lines in their order without their texts.
struct RedactedStorageAccounting {
  StorageAccountingScanScope scanScope = StorageAccountingScanScope::unknown;
  std::optional<std::int64_t> totalCapacityBytes;
  std::optional<std::int64_t> indexedAllocatedBytes;
  std::optional<std::int64_t> basicFreeBytes;
  std::optional<std::int64_t> estimatedPurgeableBytes;
  std::optional<std::int64_t> opportunisticAvailableBytes;
  std::optional<std::int64_t> systemSharedOrUnexplainedBytes;
  StorageAccountingConsistency consistency = StorageAccountingConsistency::indeterminate;
  StorageAccountingCompleteness completeness = StorageAccountingCompleteness::unavailable;
  StorageAccountingProvenance provenance;
  std::vector<RedactedStorageEvidence> evidence;

  static RedactedStorageAccounting make(const StorageAccountingResult& result);

  // Whether the storage accounting produces `code`: 35 codes, compared exactly (letter case
  // included).
  static bool isRecognizedEvidenceCode(std::string_view code);

  // The field names as keys, absent figures left out, "evidence" always present.
  nlohmann::json toJson() const;
  static JsonResult<RedactedStorageAccounting> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactedStorageAccounting&, const RedactedStorageAccounting&) = default;
};

}  // namespace quorrel
