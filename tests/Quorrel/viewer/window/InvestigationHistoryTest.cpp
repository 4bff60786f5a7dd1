/*
 * Exercises a back and forward history of viewed places, kept as a vector of entries plus the
 * index of the current one. Recording a new place drops what lies after the index, appends the
 * place and trims the oldest entries beyond the capacity; stepping moves the index and passes
 * entries through a caller's repair function, which may replace places that no longer exist. The
 * tests compare entries and index as well as the returned location, since a step can rewrite
 * entries and yet return nothing.
 */
#include "Quorrel/viewer/window/InvestigationHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

// The same path fills both path fields, so places made here differ only by that path.
InvestigationLocation locationAt(const std::string& path) { return {VisualizationKind::treemap, path, path, std::nullopt}; }

TEST(InvestigationHistoryTest, RecordsNewPlacesDroppingTheForwardEntriesAndTheOldestBeyondCapacity) {
  InvestigationHistory history = InvestigationHistory::startingAt(locationAt("/a"));
  history.capacity = 3;
  history.record(locationAt("/a"));
  EXPECT_EQ(history.entries.size(), 1u) << "the current place again changes nothing";

  history.record(locationAt("/b"));
  history.record(locationAt("/c"));
  // Setting the index by hand leaves /b and /c ahead of it, and the next record has to drop both
  // before adding /d.
  history.currentIndex = 0;  // went back twice
  history.record(locationAt("/d"));
  EXPECT_EQ(history.entries, (std::vector<InvestigationLocation>{locationAt("/a"), locationAt("/d")}));
  EXPECT_EQ(history.currentIndex, 1u);

  history.record(locationAt("/e"));
  // This is the fourth place with room for three: /a goes, the rest shift down and the index stays
  // at 2 rather than reaching 3.
  history.record(locationAt("/f"));
  EXPECT_EQ(history.entries, (std::vector<InvestigationLocation>{locationAt("/d"), locationAt("/e"), locationAt("/f")}));
  EXPECT_EQ(history.currentIndex, 2u);
}

// A script of steps against a history, and what it holds after. Steps: "+/x" records /x, "<" goes
// back, ">" goes forward; a step runs from the current entry as the view on screen. Every place
// under /gone has vanished and repairs to the root /r.
TEST(InvestigationHistoryTest, RecordsAndStepsAsScripted) {
  const auto repairGone = [](InvestigationLocation location) {
    return location.visualizationPath.starts_with("/gone") ? locationAt("/r") : location;
  };
  const auto places = [](std::size_t from, std::size_t to) {
    std::vector<std::string> result;
    for (std::size_t i = from; i <= to; ++i) {
      result.push_back("/p" + std::to_string(i));
    }
    return result;
  };
  const auto recording = [](const std::vector<std::string>& paths) {
    std::vector<std::string> steps;
    for (const std::string& path : paths) {
      steps.push_back("+" + path);
    }
    return steps;
  };
  struct Case {
    std::string name;
    std::string start;
    std::vector<std::string> steps;
    std::vector<std::string> entries;
    std::size_t index;
    bool canGoBack;
    bool canGoForward;
    std::optional<std::string> lastStepAnswer;  // of the last "<" or ">"
  };
  // In the first skipping case the entries are /a, /gone/1, /gone/2 and /r with index 3. Going
  // back, /gone/2 and /gone/1 both repair to /r, the place already shown, so they are passed over
  // and the step lands on /a at index 0. Where the start is /r too, nothing differs from the view:
  // the answer is empty, yet the index still ends at 0 and the repaired entries are stored.
  const std::vector<Case> cases{
      {"the same place twice is one entry", "/r", {"+/a", "+/a"}, {"/r", "/a"}, 1, true, false, std::nullopt},
      {"back then forward", "/r", {"+/a", "+/b", "<", "<", ">"}, {"/r", "/a", "/b"}, 1, true, true, "/a"},
      {"forward at the end gives nothing", "/r", {"+/a", ">"}, {"/r", "/a"}, 1, true, false, std::nullopt},
      {"a record after back drops the forward entries",
       "/r",
       {"+/a", "+/b", "<", "+/c"},
       {"/r", "/a", "/c"},
       2,
       true,
       false,
       "/a"},
      {"back skips entries that repair to the view and stores them repaired",
       "/a",
       {"+/gone/1", "+/gone/2", "+/r", "<"},
       {"/a", "/r", "/r", "/r"},
       0,
       false,
       true,
       "/a"},
      {"back over entries that all repair to the view changes nothing",
       "/r",
       {"+/gone/1", "+/gone/2", "+/r", "<"},
       {"/r", "/r", "/r", "/r"},
       0,
       false,
       true,
       std::nullopt},
      {"the 101st place drops the oldest", "/p0", recording(places(1, 100)), places(1, 100), 99, true, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InvestigationHistory history = InvestigationHistory::startingAt(locationAt(c.start));
    std::optional<InvestigationLocation> answer;
    for (const std::string& step : c.steps) {
      if (step.starts_with('+')) {
        history.record(locationAt(step.substr(1)));
      } else {
        // A copy keeps the view's place steady while the step rewrites entries of the same vector.
        const InvestigationLocation current = history.entries[history.currentIndex];
        // Each step overwrites the answer, so only the last one is compared.
        answer = history.step(step == "<" ? HistoryStep::back : HistoryStep::forward, current, repairGone);
      }
    }
    std::vector<std::string> entries;
    for (const InvestigationLocation& entry : history.entries) {
      entries.push_back(entry.visualizationPath);
    }
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(history.currentIndex, c.index);
    EXPECT_EQ(history.canGoBack(), c.canGoBack);
    EXPECT_EQ(history.canGoForward(), c.canGoForward);
    EXPECT_EQ(answer, c.lastStepAnswer ? std::optional(locationAt(*c.lastStepAnswer)) : std::nullopt);
  }
}

// One step as the view on screen takes it, when nothing needs repairing.
std::optional<InvestigationLocation> historyStepFromCurrent(InvestigationHistory& history, HistoryStep direction) {
  const InvestigationLocation current = history.current();
  return history.step(direction, current, [](InvestigationLocation location) { return location; });
}
std::optional<InvestigationLocation> historyBack(InvestigationHistory& history) {
  return historyStepFromCurrent(history, HistoryStep::back);
}
std::optional<InvestigationLocation> historyForward(InvestigationHistory& history) {
  return historyStepFromCurrent(history, HistoryStep::forward);
}

TEST(InvestigationHistoryTest, PlainStepsCapacitiesAndRepairs) {
  InvestigationHistory fresh = InvestigationHistory::startingAt(locationAt("/a"));
  EXPECT_FALSE(historyBack(fresh));
  EXPECT_FALSE(historyForward(fresh));
  EXPECT_EQ(fresh.entries.size(), 1u);
  EXPECT_EQ(fresh.current(), locationAt("/a"));

  // Capacities below two act as two: after the third place /b and /c remain, and going back still
  // works.
  for (const std::size_t capacity : {0u, 1u, 2u}) {
    InvestigationHistory small = InvestigationHistory::startingAt(locationAt("/a"), capacity);
    small.record(locationAt("/b"));
    small.record(locationAt("/c"));
    EXPECT_EQ(small.entries, (std::vector<InvestigationLocation>{locationAt("/b"), locationAt("/c")})) << "capacity " << capacity;
    EXPECT_EQ(historyBack(small), locationAt("/b"));
  }

  InvestigationHistory history = InvestigationHistory::startingAt(locationAt("/a"), 3);
  history.record(locationAt("/b"));
  history.record(locationAt("/c"));
  history.record(locationAt("/d"));
  EXPECT_EQ(history.entries, (std::vector<InvestigationLocation>{locationAt("/b"), locationAt("/c"), locationAt("/d")}));
  EXPECT_EQ(historyBack(history), locationAt("/c"));
  // Since /c is already current, the forward entry /d has to survive; a record of another place
  // would have dropped it.
  history.record(locationAt("/c"));
  EXPECT_EQ(history.entries.size(), 3u) << "the current place again, after going back, changes nothing";
  EXPECT_TRUE(history.canGoForward());

  // Replacing changes the entry at the index in place, so /d stays reachable ahead and /c2 is
  // found on the way back.
  history.replaceCurrent(locationAt("/c2"));
  EXPECT_EQ(history.entries.size(), 3u);
  EXPECT_EQ(history.currentIndex, 1u);
  EXPECT_EQ(historyForward(history), locationAt("/d"));
  EXPECT_EQ(historyBack(history), locationAt("/c2"));
}

}  // namespace
}  // namespace quorrel
