/*
 * Replays short scripts against a pipeline that has one running entry and one waiting entry, and
 * checks what it answers and keeps. A script is a list of PipelineStep values; PipelineDriver
 * turns each into one pipeline call and flattens the variant it gets back into a word, so a table
 * row can state the expected answer as text. Each row gets a fresh driver, runs its setup and then
 * one event, and compares the answer and the state left behind. A second test counts how often the
 * preemption test is asked.
 */
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Pipeline = LatestBackgroundPipeline<std::string, int>;

// One step against the pipeline; `request` tells submissions of one key apart, `preempt` is the
// answer of the preemption test (absent: no test given).
struct PipelineStep {
  enum class Kind { submit, attach, record, complete, cancel } kind;
  std::string key;
  // Shown after the key for a waiting entry, so "A#7" tells that the seventh request waits and not
  // an earlier one for the same key.
  int request = 0;
  // One flag serves two kinds of step; the other kinds leave it false and run() does not read it
  // for them.
  bool flag = false;  // replaceActive for submit, resultPublished for complete
  std::optional<bool> preempt;
};

PipelineStep submit(std::string key, int request = 0, std::optional<bool> preempt = std::nullopt) {
  return {PipelineStep::Kind::submit, std::move(key), request, false, preempt};
}
// Sets replaceActive and gives no preemption test, since the running entry is displaced whatever
// such a test would say.
PipelineStep replace(std::string key) { return {PipelineStep::Kind::submit, std::move(key), 0, true, std::nullopt}; }
PipelineStep attach(std::string key) { return {PipelineStep::Kind::attach, std::move(key), 0, false, std::nullopt}; }
PipelineStep record(std::string key) { return {PipelineStep::Kind::record, std::move(key), 0, false, std::nullopt}; }
PipelineStep complete(std::string key, bool published) {
  return {PipelineStep::Kind::complete, std::move(key), 0, published, std::nullopt};
}
// The key stays empty because cancelling applies to the whole pipeline, not to one entry.
PipelineStep cancel() { return {PipelineStep::Kind::cancel, "", 0, false, std::nullopt}; }

// Drives a pipeline and writes what each step answered, and which attached tasks were cancelled.
struct PipelineDriver {
  Pipeline pipeline;
  std::vector<std::pair<std::string, ViewerTask>> attached;
  int preemptionTestCalls = 0;

  // Performs one step and returns its answer as text. Attach, record and cancel have no answer and
  // return "", which is also what their table rows expect.
  std::string run(const PipelineStep& step) {
    switch (step.kind) {
      case PipelineStep::Kind::submit: {
        // Left empty when the step has no preempt value, so the pipeline sees a submission without
        // a test, which is not the same as a test answering false.
        Pipeline::PreemptionTest test;
        if (step.preempt) {
          // The lambda holds a pointer to this driver for its counter, so the driver must stay in
          // place while the pipeline can call the test. The answer is copied in and does not
          // depend on the step's lifetime.
          test = [this, answer = *step.preempt](const Pipeline::Entry&) {
            ++preemptionTestCalls;
            return answer;
          };
        }
        const Pipeline::Submission result = pipeline.submit(step.key, step.request, step.flag, test);
        if (const auto* start = std::get_if<Pipeline::Start>(&result)) {
          return "start " + start->entry.key;
        }
        // The flag in Queued reports the decision to preempt, not that a task was stopped: with no
        // task attached yet the answer is still "queued, preempting".
        if (const auto* queued = std::get_if<Pipeline::Queued>(&result)) {
          return queued->preemptedActive ? "queued, preempting" : "queued";
        }
        return "duplicate";
      }
      case PipelineStep::Kind::attach: {
        ViewerTask task;
        // The driver keeps a copy of the task handle. Cancelling through the pipeline shows up in
        // this copy because copies share their cancellation state; cancelledTasks() depends on
        // that.
        attached.emplace_back(step.key, task);
        pipeline.attachTask(task, step.key);
        return "";
      }
      case PipelineStep::Kind::record: pipeline.recordCompletion(step.key); return "";
      case PipelineStep::Kind::complete: {
        const Pipeline::Completion result = pipeline.complete(step.key, step.flag);
        if (const auto* start = std::get_if<Pipeline::Start>(&result)) {
          return "start " + start->entry.key;
        }
        return std::holds_alternative<Pipeline::Stale>(result) ? "stale" : "finished";
      }
      case PipelineStep::Kind::cancel: pipeline.cancel(); return "";
    }
    return "";
  }

  // Joins the keys of cancelled tasks in the order they were attached, without a separator.
  // One-letter keys keep the result unambiguous.
  std::string cancelledTasks() const {
    std::string keys;
    for (const auto& [key, task] : attached) {
      if (task.isCancelled()) {
        keys += key;
      }
    }
    return keys;
  }
};

struct PipelineCase {
  std::string name;
  std::vector<PipelineStep> setup;
  PipelineStep event;
  std::string answer;
  std::string active;     // key, "" for none
  std::string pending;    // key and request, "" for none
  std::string requested;  // "" for none
  std::string cancelled;  // keys of attached tasks cancelled by the end
  // Defaults to 0 so that just the row about counting has to name it.
  std::int64_t completed = 0;
};

// Gives "" for no entry, "B" for an active entry and "B#1" for a waiting one, where it matters
// which request of a key survived.
std::string describe(const std::optional<Pipeline::Entry>& entry, bool withRequest) {
  if (!entry) {
    return "";
  }
  return withRequest ? entry->key + "#" + std::to_string(entry->request) : entry->key;
}

// The requested key outlives completion, which is why a finished key submitted again is a
// duplicate until cancel forgets it. Take A running, then B, then A#7 submitted: A#7 takes B's
// place as the waiter. If A now completes with a published result, that result already answers A#7
// and the pipeline finishes; without one, A starts again.
TEST(LatestBackgroundPipelineTest, FollowsItsTransitionTable) {
  const std::vector<PipelineCase> cases = {
      {"the requested key again is a duplicate", {submit("A")}, submit("A"), "duplicate", "A", "", "A", ""},
      {"an idle pipeline starts", {}, submit("A"), "start A", "A", "", "A", ""},
      {"an idle pipeline starts on replaceActive too", {}, replace("A"), "start A", "A", "", "A", ""},
      {"replaceActive stops the running task and drops the waiter",
       {submit("A"), attach("A"), submit("B")}, replace("C"), "start C", "C", "", "C", "A"},
      {"a request waits without stopping the running task",
       {submit("A"), attach("A")}, submit("B", 1, false), "queued", "A", "B#1", "B", ""},
      {"a preempting request waits and stops the running task",
       {submit("A"), attach("A")}, submit("B", 1, true), "queued, preempting", "A", "B#1", "B", "A"},
      {"preempting before a task is attached stops nothing",
       {submit("A")}, submit("B", 1, true), "queued, preempting", "A", "B#1", "B", ""},
      {"a newer waiter drops the older one unrun",
       {submit("A"), submit("B", 1)}, submit("C", 2), "queued", "A", "C#2", "C", ""},
      {"completing the only entry finishes", {submit("A"), attach("A")}, complete("A", true), "finished", "", "", "A",
       ""},
      {"completing starts the waiter", {submit("A"), submit("B")}, complete("A", true), "start B", "B", "", "B", ""},
      {"a published result drops a waiter of the same key",
       {submit("A"), submit("B"), submit("A", 7)}, complete("A", true), "finished", "", "", "A", ""},
      {"without a published result the same key runs again",
       {submit("A"), submit("B"), submit("A", 7)}, complete("A", false), "start A", "A", "", "A", ""},
      {"completing a key that is not active is stale",
       {submit("A"), submit("B")}, complete("B", true), "stale", "A", "B#0", "B", ""},
      {"a second completion is stale", {submit("A"), complete("A", true)}, complete("A", true), "stale", "", "", "A",
       ""},
      {"a late completion after cancel leaves the new entry alone",
       {submit("A"), cancel(), submit("B")}, complete("A", true), "stale", "B", "", "B", ""},
      {"cancel stops the task and forgets the requested key",
       {submit("A"), attach("A"), submit("B")}, cancel(), "", "", "", "", "A"},
      {"a task attached after its entry was replaced is cancelled at once",
       {submit("A"), replace("B"), attach("B")}, attach("A"), "", "B", "", "B", "A"},
      {"a task attached after cancel is cancelled at once", {submit("A"), cancel()}, attach("A"), "", "", "", "", "A"},
      {"the waiting key resubmitted keeps its first request",
       {submit("A"), submit("B", 1)}, submit("B", 2, true), "duplicate", "A", "B#1", "B", ""},
      {"the active key resubmitted while another waits replaces the waiter",
       {submit("A"), submit("B", 1)}, submit("A", 3), "queued", "A", "A#3", "A", ""},
      {"after a kind finished its key is a duplicate until cancel",
       {submit("A"), complete("A", true)}, submit("A"), "duplicate", "", "", "A", ""},
      {"completions count only for the active key, and cancel keeps the count",
       {submit("A"), record("A"), record("B"), cancel()}, record("A"), "", "", "", "", "", 1},
  };
  for (const PipelineCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    PipelineDriver driver;
    for (const PipelineStep& step : testCase.setup) {
      // Answers given during setup are dropped; a row checks the answer of its event alone.
      driver.run(step);
    }
    EXPECT_EQ(driver.run(testCase.event), testCase.answer);
    EXPECT_EQ(describe(driver.pipeline.active(), false), testCase.active);
    EXPECT_EQ(describe(driver.pipeline.pending(), true), testCase.pending);
    // No key is written as "", which is clear here because no row submits an empty key.
    EXPECT_EQ(driver.pipeline.requestedKey().value_or(""), testCase.requested);
    EXPECT_EQ(driver.cancelledTasks(), testCase.cancelled);
    EXPECT_EQ(driver.pipeline.completedCount(), testCase.completed);
  }
}

// Starting, repeating and replacing need no decision about the running entry, so the counter must
// stay at 0 through them.
TEST(LatestBackgroundPipelineTest, AsksThePreemptionTestOnlyWhenAnEntryWaits) {
  PipelineDriver driver;
  driver.run(submit("A", 0, true));  // start
  driver.run(submit("A", 0, true));  // duplicate
  driver.run(replace("B"));           // replacement
  EXPECT_EQ(driver.preemptionTestCalls, 0);
  // B is active by now, so C has to wait and the test is asked once.
  driver.run(submit("C", 0, false));
  EXPECT_EQ(driver.preemptionTestCalls, 1);
}

}  // namespace
}  // namespace quorrel
