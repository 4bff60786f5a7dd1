/*
 * Checks the text shown to users against stored golden files, or against strings written in the
 * test where the text is short. Builder functions fill reply structures with fixed values, a test
 * places them in a reply from goldenReply, renders it and compares the whole result with
 * goldenText. The values are constants, so a mismatch points to the rendering, the builders or the
 * golden file. busyPipeline feeds both the status and the diagnostics export replies, so changing
 * a number there can affect the golden files of both tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/TextOutput.h"
#include "cli/VolumeStatusText.h"
#include "tests/TestDataDirectory.h"

namespace quorrel {
namespace {

// A file that cannot be opened yields an empty string instead of an error, so a misspelled name
// shows up as a comparison against empty text.
std::string goldenText(const std::string& name) {
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/cli/" + name);
  std::stringstream contents;
  contents << file.rdbuf();
  std::string text = contents.str();
  // The rendered text has no closing line feed while a stored file may, so one is dropped. A
  // second one stays and counts as a difference. The check also keeps pop_back away from an empty
  // string, where it would be undefined.
  if (text.ends_with('\n')) text.pop_back();
  return text;
}

QuorrelCLIPerformanceDiagnostics busyPipeline() {
  QuorrelCLIPerformanceDiagnostics diagnostics;
  diagnostics.pipeline.presentationRevision = 41;
  diagnostics.pipeline.presentationSubscriberCount = 2;
  diagnostics.pipeline.presentationDroppedWakeCount = 3;
  // Filled by position, so the values follow the declaration order of ScanEventBufferMetrics. All
  // six differ, so two counters swapped in the output would change the text.
  diagnostics.pipeline.scanBuffer = ScanEventBufferMetrics{512, 10, 300, 1, 4, 9};
  ScanEventBufferDiagnostics context;
  context.generation = 2;
  context.kind = ScanEventBufferDiagnosticKind::fullRecovery;
  context.state = ScanEventBufferDiagnosticState::completed;
  // 1.25, like the 12.5 below, is exact in binary, so the printed digits carry no rounding noise.
  context.sampleAgeSeconds = 1.25;
  context.isStale = true;
  diagnostics.pipeline.scanBufferContext = context;
  QuorrelCLIVisualizationDiagnostics visualization;
  visualization.lastDurationMilliseconds = 12.5;
  visualization.recentDurationMilliseconds = {10, 12.5};
  visualization.heavyRefreshPending = true;
  QuorrelCLIViewerPresentationDiagnostics presentation;
  presentation.modelIdentifier = "treemap";
  presentation.schemaVersion = 1;
  presentation.payloadRevision = 7;
  presentation.estimatedRetainedBytes = 4096;
  presentation.exactKnownBitmapBackingBytes = 1024;
  visualization.presentation = presentation;
  diagnostics.visualization = visualization;
  return diagnostics;
}

// A root with every part filled, and names that carry terminal controls.
QuorrelCLIVolumeStatus fullRoot() {
  QuorrelCLIVolumeStatus root;
  // The escape byte and "[2J" form the terminal sequence that clears the screen. The hex escape
  // ends at "[" because that is no hex digit.
  root.rootPath = "/srv/da\x1b[2Jta";
  root.name = "Data\nDisk";
  root.rootKind = ScanRootKind::directory;
  root.scanState = "completed";
  root.scanActivity = "targeted_recovery";
  root.recoveryTriggers = std::vector<std::string>{"overflow", "remount"};
  // Set next to recoveryTriggers with a word of its own, so the rendered text reveals which of the
  // two lists was used.
  root.lastRecoveryTriggers = std::vector<std::string>{"ignored"};
  root.lifecycleStatus = "ready";
  // Gives progress a value first, since the arrow writes below need an object to write to.
  root.progress = ScanProgress{};
  root.progress->filesSeen = 120;
  root.progress->bytesSeen = 4096000;
  root.isWatching = true;
  root.watchState = QuorrelCLIWatchState::degraded;
  root.watchRiskCategory = QuorrelCLIWatchRiskCategory::wholeVolume;
  root.statusReason = "event queue overflowed";
  root.watchDegradationContract = "changes may be missed until the next full rescan";
  root.watchPerformance = WatchPerformanceSnapshot{60, 1.5, 2.5, 3, 40, 12};
  root.performanceDiagnostics = busyPipeline();

  QuorrelCLIScanCoverage coverage;
  coverage.outcome = ScanCoverageOutcome::partial;
  coverage.source = ScanCoverageSource::fullRecovery;
  coverage.accessScope = ScanAccessScope::directSelectedDirectory;
  coverage.filesystemReadability = ScanFilesystemReadability::partiallyReadable;
  coverage.publishedVersion = 9;
  // Taken after the counters above are filled, so it starts with 120 files and 4096000 bytes. The
  // unreadable and excluded counts are then added to this copy only, and root.progress stays
  // without them.
  coverage.bestKnownProgress = root.progress;
  coverage.bestKnownProgress->unreadableCount = 2;
  coverage.bestKnownProgress->excludedCount = 5;
  coverage.failureCode = "enumeration_failed";
  coverage.exclusionDescriptors = {{"node_modules", ScanExclusionOrigin::custom, "**/node_modules"}};
  coverage.exclusionDescriptorTruncationCount = 1;
  coverage.undescribedExclusionRuleCount = 2;
  QuorrelCLIUnreadableReport report;
  report.observations = {{"/srv/data/se\ncret", ScanUnreadableReason::permissionDenied,
                          ScanUnreadableClassification::other, std::nullopt}};
  // The counts agree with the list above: 1 listed plus 2 omitted makes 3 observed, and all 3 have
  // the classification of the listed one.
  report.observedCount = 3;
  report.otherCount = 3;
  report.omittedObservationCount = 2;
  coverage.unreadableReport = report;
  coverage.metadataCoverage.policy = "bounded";
  // The parts add up: 6 captured, 1 unavailable and 1 over budget make 8 observations.
  coverage.metadataCoverage.observationCount = 8;
  coverage.metadataCoverage.capturedAssociationCount = 6;
  coverage.metadataCoverage.unavailableObservationCount = 1;
  coverage.metadataCoverage.budgetExceededObservationCount = 1;
  root.coverage = coverage;

  QuorrelCLICompletenessReport completeness;
  QuorrelCLICompletenessAssessment tree;
  tree.subject = CompletenessSubject::treePathEnumeration;
  tree.state = CompletenessState::partial;
  tree.reasons = {CompletenessReason::unreadable, CompletenessReason::exclusionsOrPruning};
  tree.scanGeneration = 2;
  tree.publishedVersion = 9;
  // Starts as a copy of tree, so both assessments share generation 2 and version 9. Subject, state
  // and reasons are then replaced; without clearing the reasons, a complete assessment would still
  // carry the two for a partial one.
  QuorrelCLICompletenessAssessment bytes = tree;
  bytes.subject = CompletenessSubject::indexedAllocatedBytes;
  bytes.state = CompletenessState::complete;
  bytes.reasons = {};
  completeness.assessments = {tree, bytes};
  root.completeness = completeness;
  return root;
}

// Sets only version, success and code. Each test adds the one part its command prints, and
// everything else keeps its default.
QuorrelCLIResponse goldenReply(std::string code) {
  QuorrelCLIResponse reply;
  reply.version = 2;
  reply.ok = true;
  reply.code = std::move(code);
  return reply;
}

// Both renderings use the same reply and differ only in the verbose flag, so the difference
// between the two golden files is exactly what verbose adds.
TEST(TextGoldenTest, StatusOfOneRootPlainAndVerbose) {
  auto reply = goldenReply("status");
  reply.volumes = {fullRoot()};
  EXPECT_EQ(TextOutput::render(reply, "status", false), goldenText("status.txt"));
  EXPECT_EQ(TextOutput::render(reply, "status", true), goldenText("status-verbose.txt"));
}

// Only path and name are set, which pins down how a root prints when its progress, coverage and
// watch details are absent.
TEST(TextGoldenTest, ScansListWithABareRoot) {
  auto reply = goldenReply("scans");
  QuorrelCLIVolumeStatus bare;
  bare.rootPath = "/mnt/usb";
  bare.name = "USB";
  reply.scans = std::vector<QuorrelCLIVolumeStatus>{bare};
  EXPECT_EQ(TextOutput::render(reply, "scans.list", false), goldenText("scans.txt"));
}

TEST(TextGoldenTest, DiagnosticsExportWithAndWithoutDebugCounters) {
  auto reply = goldenReply("diagnostics_export");
  QuorrelCLIPrivacySafeDiagnostics exported;
  exported.appVersion = "2.1";
  exported.appBuild = "310";
  exported.activeScanCount = 1;
  exported.watchedTargetCount = 1;
  exported.lifecycleCounts = {{"ready", 1}};
  exported.debugDiagnosticsEnabled = true;
  exported.activeTargetDiagnostics = {busyPipeline()};
  reply.diagnosticsExport = exported;
  EXPECT_EQ(TextOutput::render(reply, "diagnostics.export", false), goldenText("diagnostics-export.txt"));

  // Changes the copy held by the reply, as exported is no longer read. The pipeline data stays in
  // place, so the flag alone has to suppress the counters.
  reply.diagnosticsExport->debugDiagnosticsEnabled = false;
  const std::string text = TextOutput::render(reply, "diagnostics.export", false);
  // Only the ending is compared. The watch state counts were never filled and print as "[:]", and
  // nothing may follow the "disabled" line, so no counters can come after it.
  EXPECT_TRUE(text.ends_with("Watch state counts: [:]\nDebug performance counters: disabled")) << text;
}

// Absent sample phase, footprint and after-operation values print their placeholder words.
QuorrelCLIExactRootDeveloperDiagnostics developerRecord() {
  QuorrelCLIExactRootDeveloperDiagnostics developer;
  developer.capturedAtUnixSeconds = 1700000000;
  // The literal is split because "b" and "e" are hex digits: written as one piece, "\x07bell"
  // would take them into the escape instead of giving a bell character followed by "bell".
  developer.exactRootPath = "/srv/\x07" "bell";
  // The result is dereferenced at once, so the literal has to remain a well-formed UUID.
  developer.actorInstanceID = *Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  developer.scanGeneration = 3;
  developer.publishedVersion = 12;
  // 16 GiB: 16 * 1024 * 1024 * 1024. The footprint below is 50 MiB, 50 * 1024 * 1024.
  developer.installedPhysicalMemoryBytes = 17179869184;
  developer.processMemoryMeasurement = "proc_status_rss";
  developer.maximumRetainedClosedScans = 2;
  QuorrelCLITimelineSampleDiagnostics sample;
  sample.recordedAtUnixSeconds = 1700000000.25;
  sample.processPhysicalFootprintBytes = 52428800;
  developer.currentTimelineSample = sample;
  developer.viewerPresent = true;
  QuorrelCLIVisualizationDiagnostics viewer;
  viewer.selectedKind = "treemap";
  // In flight here, while the control record below ends as settled, so two states of the same enum
  // pass through the rendering.
  viewer.publicationState = QuorrelCLIViewerPublicationState::inFlight;
  viewer.measurementQuiescent = false;
  QuorrelCLIViewerPresentationDiagnostics presentation;
  presentation.modelIdentifier = "treemap";
  presentation.schemaVersion = 1;
  presentation.payloadRevision = 5;
  presentation.estimatedRetainedBytes = 2048;
  QuorrelCLIViewerPresentationComponent leaves;
  leaves.kind = "treemap_leaves";
  leaves.allocationCount = 2;
  leaves.elementCount = 300;
  // Equals the presentation's own estimate of 2048, as this is its only component.
  leaves.estimatedRetainedBytes = 2048;
  leaves.evidence = {"counted", "sized"};
  presentation.components = {leaves};
  viewer.presentation = presentation;
  developer.viewer = viewer;
  QuorrelCLIViewerControlDiagnostics control;
  control.action = "close";
  control.outcome = QuorrelCLIViewerPublicationState::settled;
  control.beforeActorInstanceID = developer.actorInstanceID;
  control.beforeScanGeneration = 3;
  control.beforeViewerPresent = true;
  control.message = "runtime released";
  developer.control = control;
  return developer;
}

TEST(TextGoldenTest, DeveloperDiagnosticsOfOneRoot) {
  std::string text;
  // Ends each line with a line feed; the last one is then removed to match goldenText, which drops
  // the file's closing one.
  for (const auto& line : VolumeStatusText::developerDiagnosticsLines(developerRecord())) text += line + "\n";
  text.pop_back();
  EXPECT_EQ(text, goldenText("developer-diagnostics.txt"));
}

// The plain form is the heading alone. Verbose adds a line for the root with path, name and kind,
// separated by two spaces.
TEST(TextGoldenTest, SafeModeRepliesListRootsOnlyWhenVerbose) {
  auto reply = goldenReply("safe_mode_status");
  QuorrelCLIVolumeStatus bare;
  bare.rootPath = "/";
  bare.name = "System";
  bare.rootKind = ScanRootKind::volume;
  reply.volumes = {bare};
  EXPECT_EQ(TextOutput::render(reply, "settings.safe-mode.status", false), "Quorrel: Read-Only Mode status");
  EXPECT_EQ(TextOutput::render(reply, "settings.safe-mode.status", true), "Quorrel: Read-Only Mode status\n/  System  volume");
}

}  // namespace
}  // namespace quorrel
