#include "Quorrel/cliservice/RecorderCLIActivity.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Summary = AnalyticsPendingSummary;

// What the service records for one answered command: the tool used, and the command counted.
void recordOneCommand(RecorderCLIActivity& activity, bool& done) {
  activity.recordCLIUsed({});
  activity.recordCLICommand(AnalyticsEvent::CLICommand::status, AnalyticsEvent::CLIOutcome::succeeded,
                            AnalyticsEvent::DurationBucket::underOneSecond, [&done] { done = true; });
}

// The tool's use leaves with the recorder's own flush: the summaries it hands on are the ones the
// service counted, and a recorder switched off counts nothing.
TEST(RecorderCLIActivity, TheServicesCountsAreTheRecordersPendingSummaries) {
  const auto queue = std::make_shared<MainQueue>();
  const auto recorder = std::make_shared<AnalyticsActivityRecorder>(queue, true);
  RecorderCLIActivity activity(recorder);
  bool done = false;
  recordOneCommand(activity, done);
  recordOneCommand(activity, done);
  EXPECT_FALSE(done) << "on the recorder's queue, not the caller's";
  queue->drain();
  EXPECT_TRUE(done);
  const std::vector<Summary> pending = recorder->pendingSummaries();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Summary::CLIUsed>(pending[0].sent));
  ASSERT_TRUE(std::holds_alternative<Summary::CLI>(pending[1].sent));
  EXPECT_EQ(std::get<Summary::CLI>(pending[1].sent).count, 2);

  recorder->setEnabled(false);
  recordOneCommand(activity, done);
  queue->drain();
  EXPECT_TRUE(recorder->pendingSummaries().empty());
}

}  // namespace
}  // namespace quorrel
