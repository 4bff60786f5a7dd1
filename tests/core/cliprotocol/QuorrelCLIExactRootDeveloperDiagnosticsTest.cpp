/*
 * Checks that the diagnostics record for one scan root survives a trip through JSON text, and that
 * malformed input is refused with a particular error code. selectedTreemap() builds a filled
 * record, and the tests start from it, either as it stands or with parts cleared as after a close.
 * developerWire() turns toJson() output into text and back, so the assertions and fromJson() work
 * on what a reader of that text would get. The refusal test lists single edits to that JSON and
 * hands them, with the decoder, to a shared helper.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIExactRootDeveloperDiagnostics.h"
#include "platform/json/JsonText.h"
#include "tests/core/cliprotocol/JsonEditRefusals.h"

namespace quorrel {
namespace {

// Going through text matters because an in-memory JSON value can hold bytes and number types that
// the text might not carry over. The parse result is dereferenced without a check, so the argument
// must yield text that parses.
nlohmann::json developerWire(const nlohmann::json& json) { return *parseJson(jsonText(json)); }

// The hex letters in this identifier give the upper-case and lower-case checks below something to
// tell apart.
const Uuid kBeforeActor = *Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kAfterActor = *Uuid::fromText("0F4E1C2A-1111-4222-8333-944455556666");

QuorrelCLIExactRootDeveloperDiagnostics selectedTreemap() {
  QuorrelCLIViewerControlDiagnostics control{
      .action = "select",
      .requestedKind = "treemap",
      .outcome = QuorrelCLIViewerPublicationState::settled,
      .message = std::nullopt,
      .beforeActorInstanceID = kBeforeActor,
      .afterActorInstanceID = kAfterActor,
      .beforeScanGeneration = 4,
      .afterScanGeneration = 4,
      .beforeViewerPresent = true,
      .afterViewerPresent = true,
      .beforePresentationRevision = 7,
      .afterPresentationRevision = 8,
  };
  QuorrelCLIVisualizationDiagnostics viewer;
  viewer.publicationState = QuorrelCLIViewerPublicationState::settled;
  // The root ends in a lone 0xE9 byte, which is not valid UTF-8, so an equal record after the
  // round trip shows that the path is kept byte for byte. The fraction .75 has an exact binary
  // form, which allows comparison with ==. 8ULL << 30 is 8,589,934,592 and would overflow a 32-bit
  // integer.
  return {
      .capturedAtUnixSeconds = 1'700'000'000.75,
      .runtimeSamplePhase = QuorrelCLIDiagnosticSamplePhase::postOperation,
      .runtimePresentAfterOperation = true,
      .exactRootPath = "/home/ana/caf\xE9",
      .currentTimelineSample = QuorrelCLITimelineSampleDiagnostics{.recordedAtUnixSeconds = 1'700'000'001.0,
                                                                   .processPhysicalFootprintBytes = 1 << 20,
                                                                   .processMemoryMeasurement = "proc.smaps_rollup.pss",
                                                                   .totalSystemBytes = 8ULL << 30},
      .actorInstanceID = kAfterActor,
      .scanGeneration = 4,
      .publishedVersion = 12,
      .viewerPresent = true,
      .viewer = viewer,
      .processPhysicalFootprintBytes = 1 << 20,
      .installedPhysicalMemoryBytes = 8ULL << 30,
      .processMemoryMeasurement = "proc.smaps_rollup.pss",
      .automaticCompletedScanReleaseEnabled = true,
      .maximumRetainedClosedScans = 2,
      .control = control,
  };
}

TEST(QuorrelCLIExactRootDeveloperDiagnostics, RoundTripsASelectionWithUpperCaseIdentifiersAndTheExactRoot) {
  const auto diagnostics = selectedTreemap();
  const auto json = developerWire(diagnostics.toJson());
  EXPECT_EQ(json["control"]["beforeActorInstanceID"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(json["runtimeSamplePhase"], "post_operation");
  // The fixture sets neither the schema version nor the model identifier of the sample, so these
  // two values come from the sample type itself.
  EXPECT_EQ(json["currentTimelineSample"]["schemaVersion"], 2);
  EXPECT_EQ(json["currentTimelineSample"]["modelIdentifier"], "quorrel.memory-timeline-measured.v1");
  EXPECT_EQ(QuorrelCLIExactRootDeveloperDiagnostics::fromJson(json), diagnostics);

  nlohmann::json lowerCase = json;
  // Input may spell an identifier in lower case. It decodes to the same Uuid value, and writing
  // the record again gives the upper-case form, so the input's spelling is not remembered.
  lowerCase["control"]["beforeActorInstanceID"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
  const auto decoded = QuorrelCLIExactRootDeveloperDiagnostics::fromJson(lowerCase);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->control->beforeActorInstanceID, kBeforeActor);
  EXPECT_EQ(developerWire(decoded->toJson())["control"]["beforeActorInstanceID"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(QuorrelCLIExactRootDeveloperDiagnostics, AReleasingCloseAndAnOlderReplyLeaveTheirKeysOut) {
  auto closed = selectedTreemap();
  closed.runtimeSamplePhase = QuorrelCLIDiagnosticSamplePhase::preOperationFallback;
  closed.runtimePresentAfterOperation = false;
  closed.viewerPresent = false;
  closed.viewer.reset();
  // A fresh control record is used instead of editing the fixture's, so the "after" fields and
  // requestedKind stay unset.
  QuorrelCLIViewerControlDiagnostics control;
  control.action = "close";
  control.outcome = QuorrelCLIViewerPublicationState::unavailable;
  control.beforeActorInstanceID = kBeforeActor;
  control.beforeScanGeneration = 4;
  control.beforeViewerPresent = true;
  closed.control = control;
  const auto json = developerWire(closed.toJson());
  // contains() is also true for a key that holds null, so this demands that unset fields are left
  // out altogether.
  for (const char* absent : {"afterActorInstanceID", "afterScanGeneration", "afterPresentationRevision", "requestedKind"}) {
    EXPECT_FALSE(json["control"].contains(absent)) << absent;
  }
  // This flag was not assigned above, yet its key is written with false, unlike the unset fields
  // just checked.
  EXPECT_EQ(json["control"]["afterViewerPresent"], false);
  EXPECT_EQ(json["runtimeSamplePhase"], "pre_operation_fallback");
  EXPECT_EQ(QuorrelCLIExactRootDeveloperDiagnostics::fromJson(json), closed);

  // A reply without these three keys must still decode, with the fields empty rather than filled
  // with a default phase or control.
  nlohmann::json older = json;
  older.erase("runtimeSamplePhase");
  older.erase("runtimePresentAfterOperation");
  older.erase("control");
  const auto decoded = QuorrelCLIExactRootDeveloperDiagnostics::fromJson(older);
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->runtimeSamplePhase);
  EXPECT_FALSE(decoded->runtimePresentAfterOperation);
  EXPECT_FALSE(decoded->control);
}

TEST(QuorrelCLIExactRootDeveloperDiagnostics, RefusesBadIdentifiersUnknownPhasesAndMissingFigures) {
  const auto json = developerWire(selectedTreemap().toJson());
  // Each row names a path, the value put there and the code expected. "postOperation" is the
  // enumerator's spelling, while the wire form is "post_operation", so it counts as unknown. A
  // whole number that does not fit, such as -1, is out of range, whereas 1.5 and the string "2"
  // are of the wrong type and are not converted.
  const testing::JsonEditRefusal cases[] = {
      {"/actorInstanceID", "not-a-uuid", JsonDecodeErrorCode::malformedText},
      {"/control/beforeActorInstanceID", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", JsonDecodeErrorCode::malformedText},
      {"/runtimeSamplePhase", "postOperation", JsonDecodeErrorCode::unknownRawValue},
      {"/control/outcome", "done", JsonDecodeErrorCode::unknownRawValue},
      {"/installedPhysicalMemoryBytes", nullptr, JsonDecodeErrorCode::missingKey},
      {"/installedPhysicalMemoryBytes", -1, JsonDecodeErrorCode::valueOutOfRange},
      {"/currentTimelineSample/processPhysicalFootprintBytes", 1.5, JsonDecodeErrorCode::wrongType},
      {"/maximumRetainedClosedScans", "2", JsonDecodeErrorCode::wrongType},
  };
  testing::expectEachEditRefused(json, cases, [](const nlohmann::json& changed) { return QuorrelCLIExactRootDeveloperDiagnostics::fromJson(changed); });
}

}  // namespace
}  // namespace quorrel
