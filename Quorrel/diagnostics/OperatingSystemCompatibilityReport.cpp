/*
 * Decides whether the running system and app release appear in the bundled list of tested
 * combinations. load records the current identity first, then finds, parses, filters and sorts the
 * list; a step that fails puts a sentence in manifestProblem and returns with the list still
 * empty. isCurrentSystemTested later works from those stored values alone and reads no file. It
 * matches by exact text, while the number-aware comparison serves the sort order only.
 */
#include "Quorrel/diagnostics/OperatingSystemCompatibilityReport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/fs/WholeFileRead.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// The cast matters for bytes above 127: std::isdigit is undefined for negative values, which a
// plain char can hold.
bool isTestedSystemDigit(char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; }

// Compares texts with their runs of digits taken as numbers: -1, 0 or 1.
int compareTestedSystemNumerically(std::string_view left, std::string_view right) {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    if (isTestedSystemDigit(left[l]) && isTestedSystemDigit(right[r])) {
      const std::size_t leftStart = l;
      const std::size_t rightStart = r;
      while (l < left.size() && isTestedSystemDigit(left[l])) ++l;
      while (r < right.size() && isTestedSystemDigit(right[r])) ++r;
      // Both runs are compared as text, never converted, so a run of any length cannot overflow.
      std::string_view leftRun = left.substr(leftStart, l - leftStart);
      std::string_view rightRun = right.substr(rightStart, r - rightStart);
      // Leading zeros are dropped, so "007" equals "7". For a run of zeros only, the search
      // returns npos and the min turns that into the run's length, leaving an empty run;
      // remove_prefix must not be given more than the size.
      leftRun.remove_prefix(std::min(leftRun.find_first_not_of('0'), leftRun.size()));
      rightRun.remove_prefix(std::min(rightRun.find_first_not_of('0'), rightRun.size()));
      // Without leading zeros the longer run is the larger number. For "14.10.0" and "14.9.0" the
      // runs "14" tie, then "10" has two digits against one for "9", so the result is 1.
      if (leftRun.size() != rightRun.size()) {
        return leftRun.size() < rightRun.size() ? -1 : 1;
      }
      if (const int order = leftRun.compare(rightRun); order != 0) {
        return order < 0 ? -1 : 1;
      }
      continue;
    }
    if (left[l] != right[r]) {
      return static_cast<unsigned char>(left[l]) < static_cast<unsigned char>(right[r]) ? -1 : 1;
    }
    ++l;
    ++r;
  }
  // One text has run out with no difference found, so the one with characters left is the greater:
  // "6.1" against "6.1.0" gives -1.
  return l < left.size() ? 1 : (r < right.size() ? -1 : 0);
}

std::optional<TestedOperatingSystem> decodeTestedOperatingSystem(const nlohmann::json& json) {
  JsonRecordReader reader(json);
  TestedOperatingSystem record{.name = reader.required<std::string>("name"),
                               .version = reader.required<std::string>("version"),
                               .build = reader.required<std::string>("build"),
                               .architecture = reader.required<std::string>("architecture"),
                               .testedAt = reader.required<std::string>("testedAt"),
                               .quorrelVersion = reader.required<std::string>("quorrelVersion"),
                               .quorrelBuild = reader.required<std::string>("quorrelBuild")};
  // The reader is asked once, after all seven fields have been requested, so one failed field
  // rejects the whole record.
  return reader.failed() ? std::nullopt : std::optional(std::move(record));
}

std::optional<TestedOperatingSystemManifest> decodeTestedOperatingSystemManifest(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return std::nullopt;
  }
  const auto schema = json.find("schemaVersion");
  const auto list = json.find("testedOperatingSystems");
  // The schema version must be written as an integer: 1 passes, while 1.0 parses as a
  // floating-point number and is refused.
  if (schema == json.end() || !schema->is_number_integer() || list == json.end() || !list->is_array()) {
    return std::nullopt;
  }
  TestedOperatingSystemManifest manifest{schema->get<int>(), {}};
  for (const nlohmann::json& element : *list) {
    auto record = decodeTestedOperatingSystem(element);
    if (!record) {
      // One undecodable record rejects the whole manifest. A record whose fields are present but
      // empty gets through here and is dropped singly in load.
      return std::nullopt;
    }
    manifest.testedOperatingSystems.push_back(std::move(*record));
  }
  return manifest;
}

bool isCompleteTestedOperatingSystem(const TestedOperatingSystem& record) {
  return !record.name.empty() && !record.version.empty() && !record.build.empty() && !record.architecture.empty() &&
         !record.testedAt.empty() && !record.quorrelVersion.empty() && !record.quorrelBuild.empty();
}

}  // namespace

std::string TestedOperatingSystem::id() const {
  // testedAt is left out, so two tests of the same combination share one id.
  return fmt::format("{}|{}|{}|{}|{}|{}", name, version, build, architecture, quorrelVersion, quorrelBuild);
}

bool testedOperatingSystemPrecedes(const TestedOperatingSystem& left, const TestedOperatingSystem& right) {
  if (left.name != right.name) {
    return left.name < right.name;
  }
  for (const auto field : {&TestedOperatingSystem::version, &TestedOperatingSystem::quorrelVersion,
                           &TestedOperatingSystem::quorrelBuild}) {
    if (const int order = compareTestedSystemNumerically(left.*field, right.*field); order != 0) {
      // Names sort upwards, but here a greater left value comes first, which puts the newest on
      // top. Texts that tie as numbers, such as "6.01" and "6.1", pass on to the next field.
      return order > 0;
    }
  }
  return false;
}

OperatingSystemCompatibilityReport OperatingSystemCompatibilityReport::load(const BundleInfo& bundle,
                                                                            const OperatingSystemIdentity& system) {
  OperatingSystemCompatibilityReport report{
      .currentOperatingSystem = system,
      .currentQuorrelVersion = bundle.stringValue("CFBundleShortVersionString").value_or("dev"),
      .currentQuorrelBuild = bundle.stringValue("CFBundleVersion").value_or("dev"),
      .testedOperatingSystems = {},
      .manifestProblem = std::nullopt,
  };
  const auto path = std::filesystem::path(bundle.resourceDirectory()) / manifestFileName;
  std::error_code ignored;
  // An empty resource directory would make the path relative to the working directory, so it is
  // refused before the lookup. The error_code overload returns false on failure instead of
  // throwing.
  if (bundle.resourceDirectory().empty() || !std::filesystem::exists(path, ignored)) {
    report.manifestProblem = "The tested-operating-system record is unavailable.";
    return report;
  }
  const auto text = readWholeFile(path.string());
  if (!text) {
    report.manifestProblem = "The tested-operating-system record could not be read.";
    return report;
  }
  const auto manifest = decodeTestedOperatingSystemManifest(*text);
  if (!manifest) {
    report.manifestProblem = "The tested-operating-system record is invalid.";
    return report;
  }
  if (manifest->schemaVersion != 1) {
    report.manifestProblem = "The tested-operating-system record uses an unsupported format.";
    return report;
  }
  std::ranges::copy_if(manifest->testedOperatingSystems, std::back_inserter(report.testedOperatingSystems),
                       isCompleteTestedOperatingSystem);
  std::ranges::stable_sort(report.testedOperatingSystems, testedOperatingSystemPrecedes);
  // This covers both an empty list and one whose records were all dropped. When only some are
  // dropped, no problem is recorded.
  if (report.testedOperatingSystems.empty()) {
    report.manifestProblem = "No valid tested-operating-system records are available.";
  }
  return report;
}

bool OperatingSystemCompatibilityReport::isCurrentSystemTested() const {
  const OperatingSystemIdentity& system = currentOperatingSystem;
  // Records in the list have a non-empty build, so a system whose build is unknown cannot match
  // one.
  if (!system.build) {
    return false;
  }
  return std::ranges::any_of(testedOperatingSystems, [&](const TestedOperatingSystem& record) {
    return record.name == system.name && record.version == system.version && record.build == *system.build &&
           record.architecture == system.architecture && record.quorrelVersion == currentQuorrelVersion &&
           record.quorrelBuild == currentQuorrelBuild;
  });
}

}  // namespace quorrel
