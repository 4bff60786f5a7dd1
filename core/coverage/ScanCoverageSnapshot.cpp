#include "core/coverage/ScanCoverageSnapshot.h"

#include <algorithm>

#include "platform/json/JsonReader.h"
#include "platform/format/DateText.h"

namespace quorrel {
namespace {

// The boundary counts of a snapshot that was given none: the report's, else the progress's, each
// clamped at 0.
ScanFilesystemBoundaryCoverage derivedBoundaryCoverage(const std::optional<ScanFilesystemBoundaryReport>& report,
                                                       const std::optional<ScanProgress>& progress) {
  if (report) {
    return ScanFilesystemBoundaryCoverage::make(report->mountBoundaryCount, report->identityUnavailableCount);
  }
  if (progress) {
    return ScanFilesystemBoundaryCoverage::make(progress->mountBoundaryCount, progress->identityUnavailableCount);
  }
  return {};
}

auto arrayOf(auto decodeElement) {
  return [decodeElement](const nlohmann::json& array) { return decodeJsonArray(array, decodeElement); };
}

}  // namespace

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
  nlohmann::ordered_json descriptors = nlohmann::ordered_json::array();
  for (const ScanExclusionDescriptor& descriptor : exclusionDescriptors_) {
    descriptors.push_back(descriptor.toJson());
  }
  json["exclusionDescriptors"] = std::move(descriptors);
  json["undescribedExclusionRuleCount"] = undescribedExclusionRuleCount_;
  json["accessScope"] = rawValue(accessScope_);
  json["filesystemReadability"] = rawValue(filesystemReadability_);
  json["metadataCoverage"] = metadataCoverage_.toJson();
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
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  Fields fields;
  auto source = object->required("source", decodeJsonRawValue<ScanCoverageSource>);
  if (!source) {
    return std::unexpected(source.error());
  }
  fields.source = *source;
  auto outcome = object->required("outcome", decodeJsonRawValue<ScanCoverageOutcome>);
  if (!outcome) {
    return std::unexpected(outcome.error());
  }
  fields.outcome = *outcome;
  auto progress = object->optional("bestKnownProgress", ScanProgress::fromJson);
  if (!progress) {
    return std::unexpected(progress.error());
  }
  fields.bestKnownProgress = std::move(*progress);
  auto failureCode = object->optional("failureCode", decodeJsonString);
  if (!failureCode) {
    return std::unexpected(failureCode.error());
  }
  fields.failureCode = std::move(*failureCode);
  auto failureReason = object->optional("failureReason", decodeJsonString);
  if (!failureReason) {
    return std::unexpected(failureReason.error());
  }
  fields.failureReason = std::move(*failureReason);
  auto completedAt = object->optional("completedAt", decodeJsonDate);
  if (!completedAt) {
    return std::unexpected(completedAt.error());
  }
  fields.completedAt = *completedAt;
  auto publishedVersion = object->required("publishedVersion", decodeJsonUInt64);
  if (!publishedVersion) {
    return std::unexpected(publishedVersion.error());
  }
  fields.publishedVersion = *publishedVersion;
  auto descriptors = object->orDefault("exclusionDescriptors", arrayOf(ScanExclusionDescriptor::fromJson),
                                       std::vector<ScanExclusionDescriptor>{});
  if (!descriptors) {
    return std::unexpected(descriptors.error());
  }
  fields.exclusionDescriptors = std::move(*descriptors);
  auto undescribed = object->orDefault("undescribedExclusionRuleCount", decodeJsonInt64, std::int64_t{0});
  if (!undescribed) {
    return std::unexpected(undescribed.error());
  }
  fields.undescribedExclusionRuleCount = *undescribed;
  auto accessScope = object->orDefault("accessScope", decodeJsonRawValue<ScanAccessScope>, ScanAccessScope::unknown);
  if (!accessScope) {
    return std::unexpected(accessScope.error());
  }
  fields.accessScope = *accessScope;
  auto readability = object->orDefault("filesystemReadability", decodeJsonRawValue<ScanFilesystemReadability>,
                                       ScanFilesystemReadability::unknown);
  if (!readability) {
    return std::unexpected(readability.error());
  }
  fields.filesystemReadability = *readability;
  auto metadataCoverage =
      object->orDefault("metadataCoverage", FilesystemMetadataCoverage::fromJson, FilesystemMetadataCoverage{});
  if (!metadataCoverage) {
    return std::unexpected(metadataCoverage.error());
  }
  fields.metadataCoverage = std::move(*metadataCoverage);
  auto boundaryCoverage = object->optional("filesystemBoundaryCoverage", ScanFilesystemBoundaryCoverage::fromJson);
  if (!boundaryCoverage) {
    return std::unexpected(boundaryCoverage.error());
  }
  fields.filesystemBoundaryCoverage = *boundaryCoverage;
  auto unreadableReport = object->optional("unreadableReport", ScanUnreadableReport::fromJson);
  if (!unreadableReport) {
    return std::unexpected(unreadableReport.error());
  }
  fields.unreadableReport = std::move(*unreadableReport);
  auto preflight = object->orDefault("accessPreflightReport", ScanAccessPreflightReport::fromJson,
                                     ScanAccessPreflightReport::empty());
  if (!preflight) {
    return std::unexpected(preflight.error());
  }
  fields.accessPreflightReport = std::move(*preflight);
  auto boundaryReport = object->optional("filesystemBoundaryReport", ScanFilesystemBoundaryReport::fromJson);
  if (!boundaryReport) {
    return std::unexpected(boundaryReport.error());
  }
  fields.filesystemBoundaryReport = std::move(*boundaryReport);
  return ScanCoverageSnapshot(std::move(fields));
}

}  // namespace quorrel
