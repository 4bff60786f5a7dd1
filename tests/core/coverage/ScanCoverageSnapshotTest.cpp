/*
 * Checks the scan coverage snapshot: its constructor, its JSON form in both directions and its
 * equality. Tests fill a Fields value, either from defaults plus a small change or from the full
 * set that mirrors the fixture file, and hand it to the constructor, which clamps and derives some
 * values. Decoding must end in the same state as construction, so most tests compare a decoded
 * snapshot with a built one. A change to a default, a key or the key order therefore shows up here
 * and may need the fixture changed with it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "platform/format/DateText.h"
#include "platform/format/LossyUTF8.h"
#include "tests/TestDataDirectory.h"

namespace quorrel {
namespace {

// Reads the whole file into one string, keeping its line ends, because the round trip compares the
// text exactly. A file that can't be opened gives an empty string rather than an error at this
// point.
std::string fixtureText(const std::string& name) {
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/coverage/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Text that does not parse is recorded as a failure and replaced by a default time, so the calling
// test runs on instead of reading an empty result.
Timestamp date(std::string_view text) {
  auto parsed = parseDate(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(Timestamp{});
}

Uuid uuid(std::string_view text) {
  auto parsed = Uuid::fromText(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(Uuid{});
}

// A snapshot with every field at its default except what `adjust` sets.
ScanCoverageSnapshot minimalSnapshot(const std::function<void(ScanCoverageSnapshot::Fields&)>& adjust = {}) {
  ScanCoverageSnapshot::Fields fields;
  // Calling an empty std::function throws, so the default argument has to be skipped.
  if (adjust) {
    adjust(fields);
  }
  return ScanCoverageSnapshot(std::move(fields));
}

// The fields of the snapshot the fixture file holds.
ScanCoverageSnapshot::Fields fullFields() {
  using Unreadable = ScanUnreadableObservation;
  // Designated initialisers must stay in the order in which Fields declares its members. The
  // numbers agree with one another: 100000 captured plus 82344 over budget make the 182344
  // observed, and the boundary counts 2 and 1 appear alike in the progress, the coverage and the
  // boundary report. Any change here has to be made in the fixture too.
  return {
      .source = ScanCoverageSource::fullRecovery,
      .outcome = ScanCoverageOutcome::partial,
      .bestKnownProgress = ScanProgress::make("/home/ann/Projects/site/node_modules", 182344, std::nullopt, 12, 3, 1, 2,
                                              2, 1, 73014444032, 41.25),
      .failureCode = "scan_cancelled",
      .failureReason = "The scan was cancelled before it finished.",
      .completedAt = date("2026-12-14T08:02:22.5Z"),
      .publishedVersion = 418,
      .exclusionDescriptors = {{"nested_mounted_volumes", ScanExclusionOrigin::builtIn, "Other mounted volumes"},
                               {"custom_pattern", ScanExclusionOrigin::custom, "*.iso"}},
      .undescribedExclusionRuleCount = 1,
      .accessScope = ScanAccessScope::directSelectedDirectory,
      .filesystemReadability = ScanFilesystemReadability::partiallyReadable,
      .metadataCoverage = {FilesystemMetadataCapturePolicy::bounded(100000), 182344, 100000, 0, 0, 82344},
      .filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{2, 1},
      .unreadableReport =
          ScanUnreadableReport::make({Unreadable::classify("/root", EACCES), Unreadable::classify("/home/bob", EACCES),
                                      Unreadable::classify("/home/ann/Projects/site/tmp/gone.lock", ENOENT)},
                                     3, 1),
      .accessPreflightReport =
          {{ScanAccessCheckObservation::make(uuid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "/home",
                                             ScanAccessCheckKind::scanRoot, ScanAccessCheckOutcome::accessible,
                                             date("2026-12-14T07:59:01Z"), date("2026-12-14T07:59:01.000000123Z")),
            ScanAccessCheckObservation::make(uuid("0F5C2B1A-8E4D-4C3B-9A21-7D6E5F403122"), "/home/bob",
                                             ScanAccessCheckKind::otherUserHome, ScanAccessCheckOutcome::posixDenied,
                                             date("2026-12-14T07:59:02Z"), date("2026-12-14T07:59:11Z"))},
           false},
      .filesystemBoundaryReport = ScanFilesystemBoundaryReport::make(
          {{"/home/ann/mnt/backup", ScanCoverageBoundaryReason::mountBoundary},
           {"/home/ann/.gvfs", ScanCoverageBoundaryReason::filesystemIdentityUnavailable}},
          2, 1),
  };
}

ScanCoverageSnapshot fullCoverageSnapshot() { return ScanCoverageSnapshot(fullFields()); }

// Equality with the built snapshot catches a field that is read wrongly, and the comparison of
// text catches one that is written wrongly. Either check alone could miss a mistake that the other
// direction hides.
TEST(ScanCoverageSnapshotTest, FullSnapshotRoundTripsThroughTheFixture) {
  const std::string text = fixtureText("full-scan-coverage-snapshot.json");
  auto json = parseJson(text);
  ASSERT_TRUE(json.has_value());
  auto decoded = ScanCoverageSnapshot::fromJson(*json);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, fullCoverageSnapshot());
  // The fixture is indented by two spaces and ends in a line break, which is added here to the
  // encoder's output. Key order counts, because the texts are compared as a whole.
  EXPECT_EQ(jsonText(decoded->toJson(), 2) + "\n", text);
}

TEST(ScanCoverageSnapshotTest, NamesThatAreNotUTF8ComeBackByteForByte) {
  // A lone E9 byte and an FF byte are not valid UTF-8, so a JSON string can't carry them as they
  // are. The line break between them is valid but has to be escaped.
  const std::string name = "/home/ann/caf\xE9\nnotes\xFF";
  ScanCoverageSnapshot::Fields fields = fullFields();
  // Reading through the optional is allowed because fullFields always sets the progress. From here
  // on the same name is put into every part of the snapshot that holds a path.
  fields.bestKnownProgress->currentPath = name;
  // This descriptor follows the two from fullFields, so it is the element at index 2 that is
  // looked up below.
  fields.exclusionDescriptors.push_back({"custom_pattern", ScanExclusionOrigin::custom, "*.caf\xE9"});
  fields.unreadableReport = ScanUnreadableReport::make({ScanUnreadableObservation::classify(name, EACCES)}, 1, 0);
  fields.accessPreflightReport.observations.push_back(ScanAccessCheckObservation::make(
      uuid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), name, ScanAccessCheckKind::scanRoot,
      ScanAccessCheckOutcome::accessible, date("2026-12-14T07:59:01Z"), date("2026-12-14T07:59:01Z")));
  fields.filesystemBoundaryReport =
      ScanFilesystemBoundaryReport::make({{name, ScanCoverageBoundaryReason::mountBoundary}}, 1, 0);
  const ScanCoverageSnapshot snapshot(std::move(fields));

  const std::string text = jsonText(snapshot.toJson(), 2);
  auto json = parseJson(text);
  ASSERT_TRUE(json.has_value());
  auto decoded = ScanCoverageSnapshot::fromJson(*json);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, snapshot);
  // Compares with the original bytes directly, so a name altered while the snapshot was being
  // built would not pass unnoticed.
  ASSERT_EQ(decoded->unreadableReport()->observations.at(0).path, name);
  // A reader that knows only the plain keys still finds every name, in its display form.
  EXPECT_EQ((*json)["bestKnownProgress"]["currentPath"], lossyUTF8(name));
  // The plain key holds a replacement character where the E9 byte stood, so the exact bytes can't
  // be recovered from this key alone.
  EXPECT_EQ((*json)["exclusionDescriptors"][2]["displayPattern"], "*.caf\uFFFD");
  EXPECT_EQ((*json)["filesystemBoundaryReport"]["observations"][0]["path"], lossyUTF8(name));
}

TEST(ScanCoverageSnapshotTest, DecodingFillsDefaultsForLaterKeys) {
  // Three known keys are enough to decode a snapshot, and a key the decoder does not know is
  // ignored. Text with added keys therefore stays readable.
  auto decoded = ScanCoverageSnapshot::fromJson(
      *parseJson(R"({"source":"initial","outcome":"in_progress","publishedVersion":0,"addedLater":1})"));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, minimalSnapshot());
  EXPECT_EQ(decoded->accessScope(), ScanAccessScope::unknown);
  EXPECT_EQ(decoded->metadataCoverage(), FilesystemMetadataCoverage{});
  EXPECT_EQ(decoded->accessPreflightReport(), ScanAccessPreflightReport::empty());
  // With neither a boundary report nor progress to derive from, both counts are 0.
  EXPECT_EQ(decoded->filesystemBoundaryCoverage(), (ScanFilesystemBoundaryCoverage{0, 0}));

  // Absent optionals are left out, never null; the list and the access report are always written.
  EXPECT_EQ(jsonText(decoded->toJson()),
            R"({"source":"initial","outcome":"in_progress","publishedVersion":0,"exclusionDescriptors":[],)"
            R"("undescribedExclusionRuleCount":0,"accessScope":"unknown","filesystemReadability":"unknown",)"
            R"("metadataCoverage":{"budgetExceededObservationCount":0,"capturedAssociationCount":0,)"
            R"("observationCount":0,"policy":{"type":"disabled"},"policyDisabledObservationCount":0,)"
            R"("unavailableObservationCount":0},"filesystemBoundaryCoverage":{"mountBoundaryCount":0,)"
            R"("identityUnavailableCount":0},"accessPreflightReport":{"observations":[]}})");
}

TEST(ScanCoverageSnapshotTest, ClampsUndescribedRulesAndDerivesBoundaryCoverage) {
  // The constructor raises -5 to 0. The same must hold for a copy made with another access report
  // and for a decoded snapshot, so all three ways of getting one are checked.
  const auto clamped = minimalSnapshot([](auto& f) { f.undescribedExclusionRuleCount = -5; });
  EXPECT_EQ(clamped.undescribedExclusionRuleCount(), 0);
  EXPECT_EQ(clamped.replacingAccessPreflightReport({{}, true}).undescribedExclusionRuleCount(), 0);
  auto decoded = ScanCoverageSnapshot::fromJson(*parseJson(
      R"({"source":"initial","outcome":"complete","publishedVersion":3,"undescribedExclusionRuleCount":-5})"));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->undescribedExclusionRuleCount(), 0);

  // The eighth and ninth arguments are the mount and identity counts. The values 7 and 8 differ
  // from those in the report below, so the result shows which source was used.
  const auto progress = ScanProgress::make("/a", 1, std::nullopt, 0, 0, {}, {}, 7, 8, 0, 0);
  const auto report = ScanFilesystemBoundaryReport{{}, 3, -1, 0};  // as a decoder may keep it
  // With both sources present the report wins over the progress, and its -1 becomes 0: 3 and -1
  // give 3 and 0, not 7 and 8.
  EXPECT_EQ(minimalSnapshot([&](auto& f) {
              f.bestKnownProgress = progress;
              f.filesystemBoundaryReport = report;
            }).filesystemBoundaryCoverage(),
            (ScanFilesystemBoundaryCoverage{3, 0}));
  // Without a report the counts come from the progress.
  EXPECT_EQ(minimalSnapshot([&](auto& f) { f.bestKnownProgress = progress; }).filesystemBoundaryCoverage(),
            (ScanFilesystemBoundaryCoverage{7, 8}));
  // Coverage that is given outright beats both sources and is stored untouched. Even -2 stays,
  // since clamping belongs to the derivation and not to this field.
  const auto given = minimalSnapshot([&](auto& f) {
    f.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{-2, 4};
    f.filesystemBoundaryReport = report;
  });
  EXPECT_EQ(given.filesystemBoundaryCoverage(), (ScanFilesystemBoundaryCoverage{-2, 4}));
  // Replacing the access report keeps the stored coverage rather than deriving it again.
  EXPECT_EQ(given.replacingAccessPreflightReport({}).filesystemBoundaryCoverage(),
            (ScanFilesystemBoundaryCoverage{-2, 4}));

  // Decoding derives in the same way when the coverage key is absent. The report's 3 beats the 9
  // in the progress, and its -1 becomes 0.
  auto fromJson = ScanCoverageSnapshot::fromJson(
      *parseJson(R"({"source":"initial","outcome":"complete","publishedVersion":3,"filesystemBoundaryReport":)"
                         R"({"observations":[],"mountBoundaryCount":3,"identityUnavailableCount":-1,)"
                         R"("omittedObservationCount":2},"bestKnownProgress":{"currentPath":"/a","filesSeen":1,)"
                         R"("bytesSeen":0,"elapsed":0,"mountBoundaryCount":9}})"));
  ASSERT_TRUE(fromJson.has_value());
  EXPECT_EQ(fromJson->filesystemBoundaryCoverage(), (ScanFilesystemBoundaryCoverage{3, 0}));
}

TEST(ScanCoverageSnapshotTest, EqualityFollowsEveryFieldInOrder) {
  const ScanExclusionDescriptor a{"system_volume", ScanExclusionOrigin::builtIn, "/System"};
  const ScanExclusionDescriptor b{"custom_pattern", ScanExclusionOrigin::custom, "*.tmp"};
  // The same two descriptors in another order make a different snapshot, so code that builds the
  // list must keep its order stable.
  EXPECT_NE(minimalSnapshot([&](auto& f) {
              f.exclusionDescriptors = {a, b};
            }),
            minimalSnapshot([&](auto& f) {
              f.exclusionDescriptors = {b, a};
            }));
  EXPECT_NE(minimalSnapshot([](auto& f) { f.failureCode = ""; }), minimalSnapshot());
  EXPECT_EQ(fullCoverageSnapshot(), fullCoverageSnapshot());
}

// One bad value anywhere fails the whole decode, even in a part that is optional as a whole. The
// error names the innermost key, with dots between objects and an index for list elements, so a
// caller can point to the exact place.
TEST(ScanCoverageSnapshotTest, MalformedJsonFailsWhole) {
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // Each text is well-formed JSON, so the failure comes from decoding and not from parsing. A
  // required key set to null is reported as missing, while a known key with a value of another
  // type is a wrong type. The row with bad base64 fails although the plain path beside it is
  // readable: the decoder does not fall back to the display form.
  const Case cases[] = {
      {R"({"source":"initial","outcome":"done","publishedVersion":1})", JsonDecodeErrorCode::unknownRawValue,
       "outcome"},
      {R"({"source":"initial","outcome":"complete"})", JsonDecodeErrorCode::missingKey, "publishedVersion"},
      {R"({"source":null,"outcome":"complete","publishedVersion":1})", JsonDecodeErrorCode::missingKey, "source"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"completedAt":"yesterday"})",
       JsonDecodeErrorCode::malformedText, "completedAt"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"exclusionDescriptors":[{"code":"x"}]})",
       JsonDecodeErrorCode::missingKey, "exclusionDescriptors[0].origin"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"metadataCoverage":{"policy":{"type":"some"}}})",
       JsonDecodeErrorCode::unknownRawValue, "metadataCoverage.policy.type"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"accessScope":7})",
       JsonDecodeErrorCode::wrongType, "accessScope"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"bestKnownProgress":{"currentPath":"/"}})",
       JsonDecodeErrorCode::missingKey, "bestKnownProgress.filesSeen"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"unreadableReport":{"observations":)"
       R"([{"path":"/a","pathBase64":"not base64","reason":"other","classification":"other"}],"observedCount":1,)"
       R"("expectedSystemRestrictionCount":0,"otherCount":1,"omittedObservationCount":0}})",
       JsonDecodeErrorCode::malformedText, "unreadableReport.observations[0].pathBase64"},
      {R"({"source":"initial","outcome":"complete","publishedVersion":1,"accessPreflightReport":)"
       R"({"observations":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","path":"/","kind":"home_folder",)"
       R"("outcome":"accessible","startedAt":"2026-12-14T07:59:01Z","endedAt":"2026-12-14T07:59:01Z"}]}})",
       JsonDecodeErrorCode::unknownRawValue, "accessPreflightReport.observations[0].kind"},
  };
  for (const Case& c : cases) {
    auto decoded = ScanCoverageSnapshot::fromJson(*parseJson(c.text));
    ASSERT_FALSE(decoded.has_value()) << c.text;
    EXPECT_EQ(decoded.error().code, c.code) << c.text;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.text;
  }
}

}  // namespace
}  // namespace quorrel
