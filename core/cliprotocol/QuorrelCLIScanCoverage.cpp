/*
 * Condenses a scan's coverage snapshot into a bounded record and carries that record to JSON and
 * back. from does the bounding: it cuts the exclusion descriptors to a limit, counts what it cut,
 * and hands the unreadable report to QuorrelCLIUnreadableReport for its own cut. toJson and
 * fromJson then move the finished record field by field without cutting anything further. Their
 * key names must stay in step.
 */
#include "core/cliprotocol/QuorrelCLIScanCoverage.h"

#include <algorithm>
#include <chrono>

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

// Whole seconds and the fraction apart, so the fraction keeps its digits.
double coverageUnixSeconds(Timestamp instant) {
  // floor rounds towards the past, so the fraction is never negative, even before 1970: an instant
  // of -1.25 s splits into -2 whole seconds and 0.75, which add up to -1.25 again.
  const auto whole = std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch());
  const auto fraction = instant.time_since_epoch() - whole;
  return static_cast<double>(whole.count()) + std::chrono::duration<double>(fraction).count();
}

}  // namespace

QuorrelCLIScanCoverage QuorrelCLIScanCoverage::from(const ScanCoverageSnapshot& snapshot,
                                                    std::int64_t exclusionDescriptorLimit) {
  const std::vector<ScanExclusionDescriptor>& descriptors = snapshot.exclusionDescriptors();
  // The limit is raised to 0 before the cast, since -1 as a size_t would be a huge number and
  // std::min would then keep every descriptor. With 250 descriptors and a limit of 100, kept is
  // 100; with 30 descriptors it is 30.
  const auto kept = std::min(static_cast<std::size_t>(std::max<std::int64_t>(exclusionDescriptorLimit, 0)),
                             descriptors.size());
  // Stays empty when the snapshot has no report, so "no report" remains distinct from a report
  // with nothing in it. The bound is the fixed constant; exclusionDescriptorLimit has no say here.
  std::optional<QuorrelCLIUnreadableReport> unreadable;
  if (snapshot.unreadableReport()) {
    unreadable = QuorrelCLIUnreadableReport::from(*snapshot.unreadableReport(), maximumUnreadableObservations);
  }
  // kept never exceeds the list's size, so the copied range stays inside it and the subtraction
  // for the truncation count cannot wrap: 250 descriptors with 100 kept give 150. An absent
  // completion time passes through transform as absent instead of becoming 0.
  return {
      .source = snapshot.source(),
      .outcome = snapshot.outcome(),
      .bestKnownProgress = snapshot.bestKnownProgress(),
      .failureCode = snapshot.failureCode(),
      .failureReason = snapshot.failureReason(),
      .completedAtUnixSeconds = snapshot.completedAt().transform(coverageUnixSeconds),
      .publishedVersion = snapshot.publishedVersion(),
      .exclusionDescriptors = {descriptors.begin(), descriptors.begin() + static_cast<std::ptrdiff_t>(kept)},
      .exclusionDescriptorTruncationCount = static_cast<std::int64_t>(descriptors.size() - kept),
      .undescribedExclusionRuleCount = snapshot.undescribedExclusionRuleCount(),
      .accessScope = snapshot.accessScope(),
      .filesystemReadability = snapshot.filesystemReadability(),
      .metadataCoverage = QuorrelCLIFilesystemMetadataCoverage::from(snapshot.metadataCoverage()),
      .unreadableReport = std::move(unreadable),
  };
}

nlohmann::json QuorrelCLIScanCoverage::toJson() const {
  nlohmann::json json;
  json["source"] = rawValue(source);
  json["outcome"] = rawValue(outcome);
  setRecordIfPresent(json, "bestKnownProgress", bestKnownProgress);
  setIfPresent(json, "failureCode", failureCode);
  setIfPresent(json, "failureReason", failureReason);
  setIfPresent(json, "completedAtUnixSeconds", completedAtUnixSeconds);
  json["publishedVersion"] = publishedVersion;
  // Set to an array before the loop so that a scan without exclusions still writes [] under this
  // key, which fromJson requires.
  json["exclusionDescriptors"] = nlohmann::json::array();
  for (const ScanExclusionDescriptor& descriptor : exclusionDescriptors) {
    json["exclusionDescriptors"].push_back(nlohmann::json(descriptor.toJson()));
  }
  json["exclusionDescriptorTruncationCount"] = exclusionDescriptorTruncationCount;
  json["undescribedExclusionRuleCount"] = undescribedExclusionRuleCount;
  json["accessScope"] = rawValue(accessScope);
  json["filesystemReadability"] = rawValue(filesystemReadability);
  json["metadataCoverage"] = metadataCoverage.toJson();
  setRecordIfPresent(json, "unreadableReport", unreadableReport);
  return json;
}

// Takes the list and its truncation count as the JSON gives them; the count is not worked out
// again, because the descriptors it stands for are no longer there to be counted.
JsonResult<QuorrelCLIScanCoverage> QuorrelCLIScanCoverage::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIScanCoverage coverage{
      .source = fields.required<ScanCoverageSource>("source"),
      .outcome = fields.required<ScanCoverageOutcome>("outcome"),
      .bestKnownProgress = fields.optional<ScanProgress>("bestKnownProgress"),
      .failureCode = fields.optional<std::string>("failureCode"),
      .failureReason = fields.optional<std::string>("failureReason"),
      .completedAtUnixSeconds = fields.optional<double>("completedAtUnixSeconds"),
      .publishedVersion = fields.required<std::uint64_t>("publishedVersion"),
      .exclusionDescriptors = fields.required<std::vector<ScanExclusionDescriptor>>("exclusionDescriptors"),
      .exclusionDescriptorTruncationCount = fields.required<std::int64_t>("exclusionDescriptorTruncationCount"),
      .undescribedExclusionRuleCount = fields.required<std::int64_t>("undescribedExclusionRuleCount"),
      .accessScope = fields.required<ScanAccessScope>("accessScope"),
      .filesystemReadability = fields.required<ScanFilesystemReadability>("filesystemReadability"),
      .metadataCoverage = fields.required<QuorrelCLIFilesystemMetadataCoverage>("metadataCoverage"),
      .unreadableReport = fields.optional<QuorrelCLIUnreadableReport>("unreadableReport"),
  };
  // One check covers all the reads above; on failure the partly filled coverage is dropped and the
  // caller gets just the error.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
