/*
 * Reduces a storage accounting result to figures, verdicts and coded evidence, and carries that
 * form to and from JSON. Figures are copied as they are, but each evidence code must match a fixed
 * list or a small pattern of composed codes, otherwise a placeholder takes its place. A code newly
 * introduced in the accounting therefore has to be added here too, or its lines lose their code
 * when the record is made.
 */
#include "core/documents/savedscan/RedactedStorageAccounting.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

// What the capacity checks and the scan's outcome and scope say (23 codes).
bool isFixedCode(std::string_view code) {
  // Built once, on the first call. The views point at string literals, which live as long as the
  // program, so the set owns no text.
  static const std::unordered_set<std::string_view> codes{
      "negative_total_capacity",
      "negative_basic_available_capacity",
      "negative_important_available_capacity",
      "negative_opportunistic_available_capacity",
      "negative_indexed_allocated_bytes",
      "missing_total_capacity",
      "missing_basic_available_capacity",
      "missing_important_available_capacity",
      "missing_scanned_allocated_bytes",
      "basic_available_exceeds_total",
      "important_available_exceeds_total",
      "opportunistic_available_exceeds_total",
      "scanned_allocated_exceeds_total",
      "accounting_components_exceed_total",
      "apfs_aggregate_accounting",
      "scan_in_progress",
      "scan_partial",
      "scan_failed",
      "scan_outcome_unknown",
      "mount_boundary_count",
      "scan_scope_whole_volume",
      "scan_scope_subtree",
      "scan_scope_unknown",
  };
  return codes.contains(code);
}

// "<unknown|invalid|nonzero>_<subject>_count" for the four coverage counts (12 codes).
bool isCoverageCountCode(std::string_view code) {
  constexpr std::array<std::string_view, 3> kPrefixes{"unknown_", "invalid_", "nonzero_"};
  constexpr std::array<std::string_view, 4> kSubjects{"excluded", "unreadable", "undescribed_exclusion_rule",
                                                      "filesystem_identity_unavailable_boundary"};
  constexpr std::string_view kSuffix = "_count";
  // The prefixes differ in their first letter, so at most one can match and the order of the list
  // doesn't matter.
  const auto prefix = std::ranges::find_if(kPrefixes, [&](std::string_view p) { return code.starts_with(p); });
  // The length test keeps the subtraction below from wrapping when prefix and suffix share an
  // underscore: "unknown_count" passes both text tests with 13 characters, yet prefix and suffix
  // need 8 + 6 = 14.
  if (prefix == kPrefixes.end() || !code.ends_with(kSuffix) || code.size() < prefix->size() + kSuffix.size()) {
    return false;
  }
  // What lies between prefix and suffix must be a listed subject in full: "nonzero_excluded_count"
  // has 22 characters, and 22 - 8 - 6 leaves the 8 of "excluded". An empty subject, as in
  // "unknown__count", is refused.
  const std::string_view subject = code.substr(prefix->size(), code.size() - prefix->size() - kSuffix.size());
  return std::ranges::find(kSubjects, subject) != kSubjects.end();
}

}  // namespace

// The two groups don't overlap: "mount_boundary_count" ends like a composed code but has none of
// the prefixes, so only the fixed list accepts it.
bool RedactedStorageAccounting::isRecognizedEvidenceCode(std::string_view code) {
  return isFixedCode(code) || isCoverageCountCode(code);
}

RedactedStorageAccounting RedactedStorageAccounting::make(const StorageAccountingResult& result) {
  // Filled by position in the order the fields are declared. The six byte figures have the same
  // type, so a swapped pair would compile and mislabel both. Evidence starts empty and is added
  // below, line by line.
  RedactedStorageAccounting redacted{result.scanScope,
                                     result.totalCapacityBytes,
                                     result.indexedAllocatedBytes,
                                     result.basicFreeBytes,
                                     result.estimatedPurgeableBytes,
                                     result.opportunisticAvailableBytes,
                                     result.systemSharedOrUnexplainedBytes,
                                     result.consistency,
                                     result.completeness,
                                     result.provenance,
                                     {}};
  redacted.evidence.reserve(result.evidence.size());
  for (const StorageAccountingEvidence& line : result.evidence) {
    const bool recognized = isRecognizedEvidenceCode(line.code);
    // An unrecognized line is kept with its level and amount and loses only its code, so the
    // number and order of lines still match the result. Different unrecognized codes become
    // indistinguishable.
    redacted.evidence.push_back({recognized ? line.code : std::string(RedactedStorageEvidence::kUnrecognizedCode),
                                 line.level, line.amountBytes});
  }
  return redacted;
}

nlohmann::json RedactedStorageEvidence::toJson() const {
  // The amount is added separately so that a line without one has no "amountBytes" key, rather
  // than a zero that would read as a real figure.
  nlohmann::json json{{"code", code}, {"level", rawValue(level)}};
  setIfPresent(json, "amountBytes", amountBytes);
  return json;
}

JsonResult<RedactedStorageEvidence> RedactedStorageEvidence::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  RedactedStorageEvidence evidence{fields.required<std::string>("code"),
                                   fields.required<StorageAccountingEvidenceLevel>("level"),
                                   fields.optional<std::int64_t>("amountBytes")};
  // One check after all the reads is enough, because the reader remembers a failure from any
  // field.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return evidence;
}

nlohmann::json RedactedStorageAccounting::toJson() const {
  // "evidence" starts as an explicit empty array, so the key is there even when there are no
  // lines; fromJson requires it, and leaving it out would make such a record unreadable.
  nlohmann::json json{{"scanScope", rawValue(scanScope)},
                      {"consistency", rawValue(consistency)},
                      {"completeness", rawValue(completeness)},
                      {"provenance", nlohmann::json(provenance.toJson())},
                      {"evidence", nlohmann::json::array()}};
  // Each figure is independent of the others: any of the six may be missing, and its key is then
  // left out.
  setIfPresent(json, "totalCapacityBytes", totalCapacityBytes);
  setIfPresent(json, "indexedAllocatedBytes", indexedAllocatedBytes);
  setIfPresent(json, "basicFreeBytes", basicFreeBytes);
  setIfPresent(json, "estimatedPurgeableBytes", estimatedPurgeableBytes);
  setIfPresent(json, "opportunisticAvailableBytes", opportunisticAvailableBytes);
  setIfPresent(json, "systemSharedOrUnexplainedBytes", systemSharedOrUnexplainedBytes);
  // Appended in stored order, which the JSON array preserves.
  for (const RedactedStorageEvidence& line : evidence) {
    json["evidence"].push_back(line.toJson());
  }
  return json;
}

JsonResult<RedactedStorageAccounting> RedactedStorageAccounting::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The arguments follow the declaration order of the struct, not the order in which toJson writes
  // the keys; only the key strings link the two. The figures are optional here because toJson
  // omits the absent ones, while the verdicts, provenance and evidence must be present.
  RedactedStorageAccounting accounting{fields.required<StorageAccountingScanScope>("scanScope"),
                                       fields.optional<std::int64_t>("totalCapacityBytes"),
                                       fields.optional<std::int64_t>("indexedAllocatedBytes"),
                                       fields.optional<std::int64_t>("basicFreeBytes"),
                                       fields.optional<std::int64_t>("estimatedPurgeableBytes"),
                                       fields.optional<std::int64_t>("opportunisticAvailableBytes"),
                                       fields.optional<std::int64_t>("systemSharedOrUnexplainedBytes"),
                                       fields.required<StorageAccountingConsistency>("consistency"),
                                       fields.required<StorageAccountingCompleteness>("completeness"),
                                       fields.required<StorageAccountingProvenance>("provenance"),
                                       fields.required<std::vector<RedactedStorageEvidence>>("evidence")};
  // A failure in any field rejects the whole accounting, so a caller never receives one that is
  // partly read.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return accounting;
}

}  // namespace quorrel
