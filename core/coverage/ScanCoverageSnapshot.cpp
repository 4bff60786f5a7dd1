/*
 * Builds the immutable record of one scan's coverage and carries it to and from JSON. Freshly
 * gathered fields and decoded JSON both pass through the one constructor, which raises a negative
 * rule count to 0 and fills in boundary counts that were not given. A decoded snapshot is
 * therefore normalised in the same way as one built directly. Replacing the access report works on
 * a finished copy and skips that step.
 */
#include "core/coverage/ScanCoverageSnapshot.h"

#include <algorithm>

#include "platform/format/DateText.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// The boundary counts of a snapshot that was given none: the report's, else the progress's, each
// clamped at 0.
ScanFilesystemBoundaryCoverage derivedBoundaryCoverage(const std::optional<ScanFilesystemBoundaryReport>& report,
                                                       const std::optional<ScanProgress>& progress) {
  // A report that is present wins even when both its counts are 0, and the two sources are not
  // mixed: a report of 3 and 1 beside progress of 5 and 0 gives 3 and 1.
  if (report) {
    return ScanFilesystemBoundaryCoverage::make(report->mountBoundaryCount, report->identityUnavailableCount);
  }
  if (progress) {
    return ScanFilesystemBoundaryCoverage::make(progress->mountBoundaryCount, progress->identityUnavailableCount);
  }
  return {};
}

}  // namespace

// Members are initialised in the order the class declares them, and the boundary coverage depends
// on it. Progress has already been moved out of `fields` by then, so the fallback reads the member
// bestKnownProgress_; the boundary report is declared last, so `fields` still holds it. The
// fallback is an argument of value_or, so it is computed even when a coverage was given, and then
// dropped.
ScanCoverageSnapshot::ScanCoverageSnapshot(Fields fields)
    : source_(fields.source),
      outcome_(fields.outcome),
      bestKnownProgress_(std::move(fields.bestKnownProgress)),
      failureCode_(std::move(fields.failureCode)),
      failureReason_(std::move(fields.failureReason)),
      completedAt_(fields.completedAt),
      publishedVersion_(fields.publishedVersion),
      exclusionDescriptors_(std::move(fields.exclusionDescriptors)),
      undescribedExclusionRuleCount_(std::max<std::int64_t>(fields.undescribedExclusionRuleCount, 0)),
      accessScope_(fields.accessScope),
      filesystemReadability_(fields.filesystemReadability),
      metadataCoverage_(std::move(fields.metadataCoverage)),
      filesystemBoundaryCoverage_(fields.filesystemBoundaryCoverage.value_or(
          derivedBoundaryCoverage(fields.filesystemBoundaryReport, bestKnownProgress_))),
      unreadableReport_(std::move(fields.unreadableReport)),
      accessPreflightReport_(std::move(fields.accessPreflightReport)),
      filesystemBoundaryReport_(std::move(fields.filesystemBoundaryReport)) {}

ScanCoverageSnapshot ScanCoverageSnapshot::replacingAccessPreflightReport(ScanAccessPreflightReport report) const {
  // This runs the copy constructor, not the one taking Fields, so no boundary counts are derived
  // again.
  ScanCoverageSnapshot copy = *this;
  copy.accessPreflightReport_ = std::move(report);
  return copy;
}

nlohmann::ordered_json ScanCoverageSnapshot::toJson() const {
  nlohmann::ordered_json json;
  json["source"] = rawValue(source_);
  json["outcome"] = rawValue(outcome_);
  if (bestKnownProgress_) {
    json["bestKnownProgress"] = bestKnownProgress_->toJson();
  }
  if (failureCode_) {
    json["failureCode"] = *failureCode_;
  }
  if (failureReason_) {
    json["failureReason"] = *failureReason_;
  }
  if (completedAt_) {
    json["completedAt"] = formatDate(*completedAt_);
  }
  json["publishedVersion"] = publishedVersion_;
  // Starts as an explicit array so that an empty list is written as [] and not as null, the value
  // of a default-constructed JSON object.
  nlohmann::ordered_json descriptors = nlohmann::ordered_json::array();
  for (const ScanExclusionDescriptor& descriptor : exclusionDescriptors_) {
    descriptors.push_back(descriptor.toJson());
  }
  json["exclusionDescriptors"] = std::move(descriptors);
  json["undescribedExclusionRuleCount"] = undescribedExclusionRuleCount_;
  json["accessScope"] = rawValue(accessScope_);
  json["filesystemReadability"] = rawValue(filesystemReadability_);
  json["metadataCoverage"] = metadataCoverage_.toJson();
  // Written even when the counts were derived, so decoding this output takes them as given.
  json["filesystemBoundaryCoverage"] = filesystemBoundaryCoverage_.toJson();
  if (unreadableReport_) {
    json["unreadableReport"] = unreadableReport_->toJson();
  }
  json["accessPreflightReport"] = accessPreflightReport_.toJson();
  if (filesystemBoundaryReport_) {
    json["filesystemBoundaryReport"] = filesystemBoundaryReport_->toJson();
  }
  return json;
}

std::expected<ScanCoverageSnapshot, JsonDecodeError> ScanCoverageSnapshot::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Designated initialisers have to follow the declaration order of Fields. Every key is read
  // before the single check below, and no decoded value is used until that check has passed.
  Fields decoded{
      .source = fields.required<ScanCoverageSource>("source"),
      .outcome = fields.required<ScanCoverageOutcome>("outcome"),
      .bestKnownProgress = fields.optional<ScanProgress>("bestKnownProgress"),
      .failureCode = fields.optional<std::string>("failureCode"),
      .failureReason = fields.optional<std::string>("failureReason"),
      .completedAt = fields.optional<Timestamp>("completedAt"),
      .publishedVersion = fields.required<std::uint64_t>("publishedVersion"),
      .exclusionDescriptors = fields.orDefault("exclusionDescriptors", std::vector<ScanExclusionDescriptor>{}),
      .undescribedExclusionRuleCount = fields.orDefault<std::int64_t>("undescribedExclusionRuleCount", 0),
      .accessScope = fields.orDefault("accessScope", ScanAccessScope::unknown),
      .filesystemReadability = fields.orDefault("filesystemReadability", ScanFilesystemReadability::unknown),
      .metadataCoverage = fields.orDefault("metadataCoverage", FilesystemMetadataCoverage{}),
      .filesystemBoundaryCoverage = fields.optional<ScanFilesystemBoundaryCoverage>("filesystemBoundaryCoverage"),
      .unreadableReport = fields.optional<ScanUnreadableReport>("unreadableReport"),
      .accessPreflightReport = fields.orDefault("accessPreflightReport", ScanAccessPreflightReport::empty()),
      .filesystemBoundaryReport = fields.optional<ScanFilesystemBoundaryReport>("filesystemBoundaryReport"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // A boundary coverage missing from the JSON is still absent here, so the constructor derives it;
  // a rule count of -2 becomes 0 there too.
  return ScanCoverageSnapshot(std::move(decoded));
}

}  // namespace quorrel
