/*
 * Drives the store through the life of a scan: begin() registers a metrics store and returns an
 * identifier, finish() turns the matching active record into an ended one, and diagnostics()
 * reports whichever applies at the given time. While a scan runs, the report reads the shared
 * metrics live; once it ends, the sample and its ages are frozen and a staleness age grows
 * instead. A manual clock shared by the store and the metrics makes each age an exact number.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "core/volume/diagnostics/VolumeScanBufferDiagnosticsStore.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using DiagnosticKind = ScanEventBufferDiagnosticKind;
using State = ScanEventBufferDiagnosticState;

class VolumeScanBufferDiagnosticsStoreTest : public ::testing::Test {
 protected:
  // Must stay declared before store, which is constructed with it; members are initialised in
  // declaration order.
  ManualClock clock{ManualClock::TimePoint{} + 1h};
  VolumeScanBufferDiagnosticsStore store{clock};

  std::shared_ptr<ScanEventBufferMetricsStore> metricsStore() {
    return std::make_shared<ScanEventBufferMetricsStore>(8, clock);
  }
};

TEST_F(VolumeScanBufferDiagnosticsStoreTest, AFreshVolumeReportsNoScanAndZeroCounters) {
  // Ending a scan that has no identifier must leave no ended record behind, so the context below
  // is still absent.
  store.finish(std::nullopt, State::completed);  // a scan whose stream recorded no metrics
  const auto context = store.diagnostics(clock.now());
  EXPECT_EQ(context, std::nullopt);
  const auto report = VolumePipelineDiagnostics::make(context, 0, 0, 0);
  EXPECT_EQ(report, VolumePipelineDiagnostics::empty());
  EXPECT_EQ(report.scanBuffer, std::nullopt);
  EXPECT_EQ(report.presentationRevision, 0U);
}

TEST_F(VolumeScanBufferDiagnosticsStoreTest, ARunningScanIsActiveAndAgesWithTheClock) {
  const auto metrics = metricsStore();
  const Uuid identifier = store.begin(DiagnosticKind::initial, metrics);
  clock.advance(1s);
  metrics->update(3, 1, true);
  clock.advance(4s);

  auto running = store.diagnostics(clock.now());
  ASSERT_TRUE(running);
  // The scan began 5 s ago (1 + 4) and its last update was 4 s ago, hence 5.0 and 4.0. An active
  // record has staleness 0 and is not stale.
  EXPECT_EQ(*running, (ScanEventBufferDiagnostics{identifier, 1, DiagnosticKind::initial, State::active, 5.0, 4.0, 0, false,
                                                  ScanEventBufferMetrics{8, 3, 3, 1, 1, 1}}));
  EXPECT_EQ(VolumePipelineDiagnostics::make(running, 9, 1, 2).scanBuffer, running->metrics);

  clock.advance(2s);
  // The age comes from the time passed in, not from updates: 1 + 4 + 2 = 7 s with no further
  // metrics->update().
  EXPECT_EQ(store.diagnostics(clock.now())->scanAgeSeconds, 7.0);
}

TEST_F(VolumeScanBufferDiagnosticsStoreTest, AnEndedScanKeepsItsFinalSampleWithNothingQueuedOrWaiting) {
  std::shared_ptr<ScanEventBufferMetricsStore> metrics = metricsStore();
  const std::weak_ptr<ScanEventBufferMetricsStore> released = metrics;
  const Uuid identifier = store.begin(DiagnosticKind::fullRecovery, metrics);
  clock.advance(1s);
  // Two identical updates with the flag set raise the last counter to 2, while the peaks stay at 8
  // and 2.
  metrics->update(8, 2, true);
  metrics->update(8, 2, true);
  clock.advance(500ms);
  store.finish(identifier, State::completed);
  // Drops the test's own reference, so the weak pointer expires only if finish() made the store
  // let go of the metrics as well.
  metrics.reset();
  EXPECT_TRUE(released.expired());  // the ended record holds values only

  clock.advance(10s);
  // Begin to finish took 1 s + 500 ms = 1.5 s, and the last update was 0.5 s before the end; the
  // 10 s that follow go to staleness alone. In the metrics the current depth and waiting values
  // become 0, while peaks and counter survive.
  const ScanEventBufferDiagnostics ended{identifier, 1,    DiagnosticKind::fullRecovery, State::completed, 1.5, 0.5,
                                         10.0,       true, {8, 0, 8, 0, 2, 2}};
  EXPECT_EQ(store.diagnostics(clock.now()), ended);
  clock.advance(5s);
  const auto later = store.diagnostics(clock.now());
  EXPECT_EQ(later->scanAgeSeconds, 1.5);
  EXPECT_EQ(later->stalenessAgeSeconds, 15.0);
}

TEST_F(VolumeScanBufferDiagnosticsStoreTest, OnlyTheActiveRecordEndsAndGenerationsCountEveryKind) {
  const Uuid first = store.begin(DiagnosticKind::initial, metricsStore());
  const Uuid second = store.begin(DiagnosticKind::targetedRecovery, metricsStore());
  store.finish(first, State::cancelled);  // replaced: no ended record for it
  // The second begin() took over the active place, so finishing the first identifier matches
  // nothing and the second scan still runs.
  auto report = store.diagnostics(clock.now());
  EXPECT_EQ(report->identifier, second);
  EXPECT_EQ(report->generation, 2U);
  EXPECT_EQ(report->state, State::active);

  store.finish(second, State::failed);
  report = store.diagnostics(clock.now());
  EXPECT_EQ(report->identifier, second);
  EXPECT_EQ(report->state, State::failed);

  const Uuid third = store.begin(DiagnosticKind::fullRecovery, metricsStore());
  store.finish(second, State::completed);  // a late second finish changes nothing
  report = store.diagnostics(clock.now());
  EXPECT_EQ(report->identifier, third);  // the ended record shows only while nothing runs
  // Three begin() calls of three different kinds share one sequence, and a replaced or failed scan
  // still uses up its number.
  EXPECT_EQ(report->generation, 3U);

  store.finish(third, State::cancelled);
  report = store.diagnostics(clock.now());
  EXPECT_EQ(report->identifier, third);
  EXPECT_EQ(report->state, State::cancelled);
  EXPECT_TRUE(report->isStale);
}

}  // namespace
}  // namespace quorrel
