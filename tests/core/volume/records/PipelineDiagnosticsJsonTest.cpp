/*
 * Pins the JSON form of the pipeline diagnostics records in both directions. Good documents go
 * through expectRoundTrip, which decodes a fixture, compares it with a constant built here, then
 * encodes the constant and compares the text. Bad documents are made by changing one field of a
 * good fixture, and must give an error that carries a code and the dotted path of the field. A
 * change to a field name, key order or number format therefore has to be made in the fixtures too.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TestDataFile.h"
#include "core/volume/records/ScanEventBufferDiagnostics.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// Text that does not parse falls back to a default Uuid, so a mistyped literal shows up as a
// mismatch with the fixture.
Uuid uuid(std::string_view text) { return Uuid::fromText(text).value_or(Uuid{}); }

// Kept above kDuringScan, which copies it twice: objects at namespace scope in one source file are
// initialised from top to bottom.
const ScanEventBufferMetrics kRunningMetrics{8, 6, 8, 1, 1, 19};

// The same metrics appear as the scan buffer and inside its context. The closing numbers are the
// presentation revision (57), subscriber count (2) and dropped wake count (4).
const VolumePipelineDiagnostics kDuringScan{
    kRunningMetrics,
    ScanEventBufferDiagnostics{uuid("6F1C2A4E-9B3D-4E8A-A1F7-2C5D8E9B0A13"), 3,
                               ScanEventBufferDiagnosticKind::fullRecovery, ScanEventBufferDiagnosticState::active,
                               12.5, 0.125, 0, false, kRunningMetrics},
    57, 2, 4};

const VolumePipelineDiagnostics kWithoutScan{std::nullopt, std::nullopt, 3, 1, 0};

const ScanEventBufferDiagnostics kEnded{uuid("0B7E5C1D-3A2F-4C6B-8D9E-1F0A2B3C4D5E"),
                                        2,
                                        ScanEventBufferDiagnosticKind::targetedRecovery,
                                        ScanEventBufferDiagnosticState::cancelled,
                                        41.75,
                                        0.5,
                                        300,
                                        true,
                                        {8, 0, 8, 0, 2, 3}};

// Reads the fixture into a record, and writes the record back to the fixture's exact text: the
// field names and the sorted key order the command-line replies use.
template <typename Record>
void expectRoundTrip(const std::string& fixture, const Record& expected) {
  const std::string text = testDataText(fixture);
  const auto json = parseJson(text);
  ASSERT_TRUE(json) << fixture;
  EXPECT_EQ(Record::fromJson(*json), expected) << fixture;
  // The comparison is on exact text, so the two-space indent and the final newline belong to the
  // expected form.
  EXPECT_EQ(jsonText(expected.toJson(), 2) + "\n", text) << fixture;
}

TEST(PipelineDiagnosticsJson, EveryDocumentShapeRoundTripsThroughItsFixture) {
  expectRoundTrip("volume/pipeline-diagnostics-during-scan.json", kDuringScan);
  expectRoundTrip("volume/pipeline-diagnostics-without-scan.json", kWithoutScan);
  expectRoundTrip("volume/scan-buffer-diagnostics-ended.json", kEnded);
}

TEST(PipelineDiagnosticsJson, AbsentRecordsMayBeNull) {
  // Explicit nulls for scanBuffer and scanBufferContext decode to nullopt, while the three
  // counters are still given.
  const auto json = parseJson(R"({"presentationDroppedWakeCount": 0, "presentationRevision": 3,
                                  "presentationSubscriberCount": 1, "scanBuffer": null, "scanBufferContext": null})");
  ASSERT_TRUE(json);
  EXPECT_EQ(VolumePipelineDiagnostics::fromJson(*json), kWithoutScan);
}

TEST(PipelineDiagnosticsJson, AMissingCounterAWrongTypeOrAnUnknownKindOrStateIsATypedError) {
  struct Case {
    const char* pointer;
    nlohmann::json replacement;  // null: the key is removed
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // Type is judged before range: "2" and 2.5 are wrongType for a counter, whereas -1 is an integer
  // and fails as valueOutOfRange. A 0 does not pass for a boolean. Nested failures name the whole
  // path, so /scanBufferContext/metrics/peakDepth is reported as
  // scanBufferContext.metrics.peakDepth.
  const Case cases[] = {
      {"/presentationRevision", nullptr, JsonDecodeErrorCode::missingKey, "presentationRevision"},
      {"/presentationDroppedWakeCount", -1, JsonDecodeErrorCode::valueOutOfRange, "presentationDroppedWakeCount"},
      {"/presentationSubscriberCount", "2", JsonDecodeErrorCode::wrongType, "presentationSubscriberCount"},
      {"/presentationSubscriberCount", 2.5, JsonDecodeErrorCode::wrongType, "presentationSubscriberCount"},
      {"/scanBuffer/backpressureCount", nullptr, JsonDecodeErrorCode::missingKey, "scanBuffer.backpressureCount"},
      {"/scanBufferContext/kind", "full_recovery", JsonDecodeErrorCode::unknownRawValue, "scanBufferContext.kind"},
      {"/scanBufferContext/state", "ended", JsonDecodeErrorCode::unknownRawValue, "scanBufferContext.state"},
      {"/scanBufferContext/isStale", 0, JsonDecodeErrorCode::wrongType, "scanBufferContext.isStale"},
      {"/scanBufferContext/identifier", "not-a-uuid", JsonDecodeErrorCode::malformedText,
       "scanBufferContext.identifier"},
      {"/scanBufferContext/scanAgeSeconds", nullptr, JsonDecodeErrorCode::missingKey,
       "scanBufferContext.scanAgeSeconds"},
      {"/scanBufferContext/metrics/peakDepth", "8", JsonDecodeErrorCode::wrongType,
       "scanBufferContext.metrics.peakDepth"},
  };
  const auto fixture = parseJson(testDataText("volume/pipeline-diagnostics-during-scan.json"));
  ASSERT_TRUE(fixture);
  for (const Case& c : cases) {
    // A fresh copy for each case keeps exactly one field wrong, so the reported error can come
    // from no earlier change.
    nlohmann::json json = *fixture;
    const nlohmann::json::json_pointer pointer(c.pointer);
    if (c.replacement.is_null()) {
      // A key is erased through the object that holds it. For /scanBuffer/backpressureCount that
      // is /scanBuffer; for a top-level key the parent pointer is empty and addresses the whole
      // document.
      json[pointer.parent_pointer()].erase(pointer.back());
    } else {
      json[pointer] = c.replacement;
    }
    const auto decoded = VolumePipelineDiagnostics::fromJson(json);
    // Stops the test here on an unexpected success, because the lines below read error().
    ASSERT_FALSE(decoded) << c.pointer;
    EXPECT_EQ(decoded.error().code, c.code) << c.pointer;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.pointer;
  }
}

}  // namespace
}  // namespace quorrel
