/*
 * Reduces a scan's coverage to plain values and carries them to and from JSON. Values are picked
 * out of the snapshot one by one, so something new in the snapshot stays out of this record until
 * it is copied explicitly. Writing and reading must agree on the key strings and on which keys may
 * be missing, because a missing required key fails the whole read.
 */
#include "core/documents/savedscan/RedactedCoverage.h"

#include "platform/format/DateText.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

RedactedCoverage RedactedCoverage::make(const ScanCoverageSnapshot& coverage) {
  RedactedCoverage redacted;
  redacted.source = coverage.source();
  redacted.outcome = coverage.outcome();
  // Without known progress the three counts stay absent, which keeps "not known" distinct from a
  // count of zero.
  if (const auto& progress = coverage.bestKnownProgress()) {
    redacted.filesSeen = progress->filesSeen;
    redacted.excludedCount = progress->excludedCount;
    redacted.unreadableCount = progress->unreadableCount;
  }
  redacted.mountBoundaryCount = coverage.filesystemBoundaryCoverage().mountBoundaryCount;
  redacted.identityUnavailableBoundaryCount = coverage.filesystemBoundaryCoverage().identityUnavailableCount;
  redacted.accessScope = coverage.accessScope();
  redacted.filesystemReadability = coverage.filesystemReadability();
  redacted.metadataCoverage = coverage.metadataCoverage();
  redacted.completedAt = coverage.completedAt();
  redacted.publishedVersion = coverage.publishedVersion();
  return redacted;
}

nlohmann::json RedactedCoverage::toJson() const {
  // The keys fromJson requires are written unconditionally here, apart from the optional ones
  // added below.
  nlohmann::json json{
      {"source", rawValue(source)},
      {"outcome", rawValue(outcome)},
      {"mountBoundaryCount", mountBoundaryCount},
      {"identityUnavailableBoundaryCount", identityUnavailableBoundaryCount},
      {"accessScope", rawValue(accessScope)},
      {"filesystemReadability", rawValue(filesystemReadability)},
      {"metadataCoverage", metadataCoverage.toJson()},
      {"publishedVersion", publishedVersion},
  };
  // Added after the object is built so that an absent count leaves no key at all.
  setIfPresent(json, "filesSeen", filesSeen);
  setIfPresent(json, "excludedCount", excludedCount);
  setIfPresent(json, "unreadableCount", unreadableCount);
  if (completedAt) {
    json["completedAt"] = formatDate(*completedAt);
  }
  return json;
}

JsonResult<RedactedCoverage> RedactedCoverage::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Filled by position, so the order must follow the field declarations in RedactedCoverage. The
  // three optional counts share one type, as do the two boundary counts; swapping neighbours would
  // compile and silently exchange their values.
  RedactedCoverage coverage{fields.required<ScanCoverageSource>("source"),
                            fields.required<ScanCoverageOutcome>("outcome"),
                            fields.optional<std::int64_t>("filesSeen"),
                            fields.optional<std::int64_t>("excludedCount"),
                            fields.optional<std::int64_t>("unreadableCount"),
                            fields.required<std::int64_t>("mountBoundaryCount"),
                            fields.required<std::int64_t>("identityUnavailableBoundaryCount"),
                            fields.required<ScanAccessScope>("accessScope"),
                            fields.required<ScanFilesystemReadability>("filesystemReadability"),
                            fields.required<FilesystemMetadataCoverage>("metadataCoverage"),
                            fields.optional<Timestamp>("completedAt"),
                            fields.required<std::uint64_t>("publishedVersion")};
  // Failures gather in the reader while the fields are read, so this one check covers all of them;
  // the partly filled record is dropped.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
