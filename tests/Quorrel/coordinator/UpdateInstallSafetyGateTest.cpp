/*
 * Drives the gate through begin and end calls and checks its two outputs: the relaunch callbacks
 * it holds while work runs, and the names of the work in the way. Entries are keyed by activity
 * and root together. A held callback runs inside the endWork call that leaves no entry behind.
 */
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

using Activity = UpdateInstallSafetyGate::Activity;

TEST(UpdateInstallSafetyGate, ARelaunchWithNothingRunningIsNotHeldAndNeverRunsLater) {
  UpdateInstallSafetyGate gate;
  int relaunches = 0;
  // False means the gate did not keep the callback, so the begin and end that follow leave the
  // counter at 0.
  EXPECT_FALSE(gate.postponeRelaunch([&] { ++relaunches; }));
  gate.beginWork(Activity::scan, "/a");
  gate.endWork(Activity::scan, "/a");
  EXPECT_EQ(relaunches, 0);
}

TEST(UpdateInstallSafetyGate, WorkIsNotCountedAndTheLastEndRunsHeldRelaunchesInOrderAfterOneNotice) {
  UpdateInstallSafetyGate gate;
  std::vector<std::string> events;
  gate.relaunchReadinessDidChange = [&] { events.push_back("changed"); };
  gate.beginWork(Activity::scan, "/a");
  gate.beginWork(Activity::scan, "/a");
  gate.beginWork(Activity::duplicateAnalysis, "/a");
  EXPECT_TRUE(gate.postponeRelaunch([&] { events.push_back("first"); }));
  EXPECT_TRUE(gate.postponeRelaunch([&] { events.push_back("second"); }));
  // Drops the notices from the setup calls, so the next comparison sees just what one endWork
  // emits.
  events.clear();

  gate.endWork(Activity::duplicateAnalysis, "/a");
  EXPECT_EQ(events, std::vector<std::string>{"changed"}) << "a scan still runs";
  events.clear();
  gate.endWork(Activity::scan, "/a");
  // The observer is told before the held callbacks run and again after them.
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "first", "second", "changed"}))
      << "two begins of one pair are undone by one end";
  EXPECT_TRUE(gate.activeWork().empty());
  events.clear();
  gate.endWork(Activity::filesystemMutation, "/never");
  EXPECT_EQ(events, std::vector<std::string>{"changed"}) << "an unknown end still tells the observer";
}

TEST(UpdateInstallSafetyGate, NamesEachKindOfRunningWorkOnceInSortedOrder) {
  UpdateInstallSafetyGate gate;
  EXPECT_TRUE(gate.blockingActivityNames().empty());
  for (const char* root : {"/a", "/b", "/c"}) {
    gate.beginWork(Activity::scan, root);
  }
  gate.beginWork(Activity::filesystemMutation, "/a");
  // Three scans and one file action make 4 entries but only two names.
  EXPECT_EQ(gate.activeWork().size(), 4u) << "a scan and a file action on one root are two entries";
  EXPECT_EQ(gate.blockingActivityNames(), (std::vector<std::string>{"Filesystem Action", "Scan"}));
  gate.beginWork(Activity::duplicateAnalysis, "/a");
  EXPECT_EQ(gate.blockingActivityNames(),
            (std::vector<std::string>{"Duplicate Analysis", "Filesystem Action", "Scan"}));
}

}  // namespace
}  // namespace quorrel
