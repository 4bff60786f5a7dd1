/*
 * Follows SelectionSummaryBarModel from a selection to the size it shows. update starts a
 * measurement on the background queue, the result comes back through the main queue, and the
 * callback then counts a change. Both queues are drained by hand, so a test can look at the text
 * in between, replace the selection or destroy the model before a result lands.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/content/SelectionSummaryBarModel.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

// Puts a comma before each group of three digits, working from the right: 1500 starts at position
// 1 and gives "1,500", while a single digit is left alone.
std::string selectionCommaGrouped(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// /r holding a (1,000 bytes) and d/ with b (2,000 bytes); the background queue runs only when
// the test drains it, so each step of a measurement is seen.
struct SelectionSummaryBarFixture : ::testing::Test {
  SelectionSummaryBarFixture() {
    IndexNode folder("d", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    // The file goes in before the folder is moved into the root, since the local folder must not
    // be relied on after that.
    folder.addChild(IndexNode("b", 2000, Timestamp{}, NodeKind::file, std::nullopt));
    root.addChild(IndexNode("a", 1000, Timestamp{}, NodeKind::file, std::nullopt));
    root.addChild(std::move(folder));
  }

  // Calling this again with the same paths and version repeats a request; a new version asks for a
  // fresh measurement.
  void select(SelectionPathSet paths, std::uint64_t version = 1, bool scanning = false) {
    bar.update(paths, root, "/r", version, scanning);
  }
  // The order matters: the background work posts its result to the main queue, so draining that
  // one first would leave the result waiting.
  void measure() {
    background.drain();
    mainQueue.drain();
  }

  MainQueue mainQueue;
  MainQueue background;
  int changes = 0;
  IndexNode root{"r", 0, Timestamp{}, NodeKind::directory, std::nullopt};
  // Declared last, so it is built after the queues and counter it uses and destroyed before them.
  SelectionSummaryBarModel bar{mainQueue, background, [this] { ++changes; }};
};

TEST_F(SelectionSummaryBarFixture, CountTexts) {
  EXPECT_EQ(bar.countText(&selectionCommaGrouped), "Select items to see their disk usage");
  EXPECT_FALSE(bar.sizeText());
  select({"/r/a"});
  EXPECT_EQ(bar.countText(&selectionCommaGrouped), "1 item selected");
  SelectionPathSet many;
  for (int index = 0; index < 1500; ++index) {
    many.insert("/r/x" + std::to_string(index));
  }
  select(many);
  EXPECT_EQ(bar.countText(&selectionCommaGrouped), "1,500 items selected");
}

TEST_F(SelectionSummaryBarFixture, CalculatesThenShowsTheSizeOnDiskSoFarWhileScanning) {
  select({"/r/a", "/r/d"}, 1, true);
  EXPECT_EQ(bar.sizeText(), "Calculating size\u2026");
  measure();
  // The file's 1,000 bytes and the folder's 2,000 from its child make 3,000, shown as 3 KB. "so
  // far" comes from the scanning flag.
  EXPECT_EQ(bar.sizeText(), "3 KB on disk so far");
  EXPECT_EQ(changes, 1);
  select({"/r/a", "/r/d"}, 1, false);  // the scan ended: same request, no new measurement
  EXPECT_EQ(bar.sizeText(), "3 KB on disk");
  select({"/r/a", "/r/d"}, 2, false);  // a new index version measures again
  EXPECT_EQ(bar.sizeText(), "Calculating size\u2026");
  measure();
  EXPECT_EQ(bar.sizeText(), "3 KB on disk");
}

TEST_F(SelectionSummaryBarFixture, QuickChangesShowOnlyTheLastSelection) {
  select({"/r/a"});
  select({"/r/d"});
  select({"/r/d/b", "/r/d"});  // a folder and a file inside it: the folder alone
  measure();
  EXPECT_EQ(bar.sizeText(), "2 KB on disk");
  // Three selections were made before anything ran, yet one change is reported: replaced
  // measurements stay silent.
  EXPECT_EQ(changes, 1);
}

TEST_F(SelectionSummaryBarFixture, MissingPathsOrNoTreeGiveSizeUnavailable) {
  // One missing path makes the whole size unavailable, with no partial sum for the item that
  // exists.
  select({"/r/a", "/r/gone"});
  measure();
  EXPECT_EQ(bar.sizeText(), "Size unavailable");
  bar.update({"/r/a"}, std::nullopt, "/r", 3, false);
  measure();
  EXPECT_EQ(bar.sizeText(), "Size unavailable");
}

TEST_F(SelectionSummaryBarFixture, AResultLandingAfterTheBarIsGoneChangesNothing) {
  auto gone = std::make_unique<SelectionSummaryBarModel>(mainQueue, background, [this] { ++changes; });
  gone->update({"/r/a"}, root, "/r", 1, false);
  // The result is now waiting in the main queue while the model is destroyed. Delivering it must
  // neither touch the dead model nor call its callback, which would raise the fixture's counter.
  background.drain();
  gone.reset();
  mainQueue.drain();
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace quorrel
