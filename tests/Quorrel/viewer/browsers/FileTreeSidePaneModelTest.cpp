/*
 * Drives the model of a file tree side pane through its inputs and its clicks and keys, with
 * recorded callbacks in place of a real viewer. The model reports a wanted selection through a
 * callback, and the test has to hand it back as an input before it takes effect. Rows and keyboard
 * moves go through a queue, so checks usually follow a drain. The tests cover sizes, empty
 * messages, selection rules, the lanes of the bottom browser and the timed walk of the path chain.
 */
#include "Quorrel/viewer/browsers/FileTreeSidePaneModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

IndexNode paneTestFile(std::string_view name, std::int64_t size) {
  return IndexNode(name, size, Timestamp(), NodeKind::file, std::nullopt);
}

IndexNode paneTestFolder(std::string_view name, std::initializer_list<IndexNode> children) {
  IndexNode folder(name, 0, Timestamp(), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    folder.addChild(child);
  }
  return folder;
}

TEST(FileTreeListSettingsTest, SizesClampAndLanesShareTheWidth) {
  struct Case {
    double stored;
    double font;
    double height;
    double header;
  };
  // Stored font sizes are held between 11 and 20, and a value that is not a number falls back to
  // 13. Row height does not go below 28 in these cases, which is why 11 and 13 share it while 20
  // gets 35.
  for (const Case& c : std::vector<Case>{{9, 11, 28, 10}, {30, 20, 35, 18}, {13, 13, 28, 11},
                                         {std::numeric_limits<double>::quiet_NaN(), 13, 28, 11}}) {
    const FileTreeListSettings settings{.fontSize = c.stored};
    EXPECT_EQ(settings.rowFontSize(), c.font) << c.stored;
    EXPECT_EQ(settings.rowHeight(), c.height) << c.stored;
    EXPECT_EQ(settings.columnHeaderFontSize(), c.header) << c.stored;
  }
  // Zero columns count as one. Seven columns at width 1500 give 300, which is a fifth, so no more
  // than five share the width. A lane is also at least 220 wide: 500 split in three would be about
  // 167.
  for (const auto& [columns, width, lane] : std::vector<std::tuple<std::int64_t, double, double>>{
           {0, 900, 900}, {1, 900, 900}, {3, 900, 300}, {7, 1500, 300}, {3, 500, 220}, {7, 600, 220}}) {
    EXPECT_EQ(FileTreeListSettings{.minimumVisibleColumns = columns}.laneWidth(width), lane) << columns << " " << width;
  }
}

// /r: a/ (f 5, b/ (g 1)), z 2, e/ (empty).
class FileTreeSidePaneModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // By size the rows are a (5 + 1), z (2) and e (0); the expected row lists and the Up and Down
    // moves rest on this order.
    root = paneTestFolder("r", {paneTestFolder("a", {paneTestFile("f", 5), paneTestFolder("b", {paneTestFile("g", 1)})}),
                                paneTestFile("z", 2), paneTestFolder("e", {})});
    show("/r", root);
  }
  // Work still queued at the end of a test runs here, while the model and the vectors its
  // callbacks write to are alive.
  void TearDown() override { queue.drain(); }

  // Lists `parent` at `path` and waits for its rows.
  void show(const std::string& path, IndexNodeView parent, std::optional<std::string> selected = std::nullopt) {
    inputs.parent = IndexNode(parent);
    inputs.parentPath = path;
    inputs.rootPath = "/r";
    inputs.rootName = "Disk";
    inputs.selectedPath = std::move(selected);
    model.update(inputs, {});
    // The model appears once, after its first update, so it has a folder to list by then. Later
    // calls only change the inputs.
    if (!appeared) {
      model.appear();
      appeared = true;
    }
    queue.drain();
  }
  // Plays the part of the viewer by feeding a selection back in; the other inputs stay as the last
  // show() or the test left them.
  void select(std::optional<std::string> path) {
    inputs.selectedPath = std::move(path);
    model.update(inputs, {});
    queue.drain();
  }

  IndexNode root{"r", 0, Timestamp(), NodeKind::directory, std::nullopt};
  bool appeared = false;
  // The clock, the queue and the recording vectors come before the model because it is built from
  // them or writes to them, and they must outlive it.
  ManualClock clock;
  MainQueue queue;
  FileTreeSidePaneInputs inputs;
  std::vector<std::optional<std::string>> selections;
  std::vector<std::string> browsed;
  std::vector<std::string> previewed;
  // One queue serves as both background and main, so a single drain builds the rows and delivers
  // them. The callbacks only record, and a reported selection does not change the inputs by
  // itself.
  FileTreeSidePaneModel model{queue, queue, clock,
                              FileTreeSidePaneActions{
                                  .setSelectedPath = [this](std::optional<std::string> path) { selections.push_back(path); },
                                  .onBrowse = [this](const std::string& path) { browsed.push_back(path); },
                                  .preview = [this](const std::string& path) { previewed.push_back(path); }}};
};

TEST_F(FileTreeSidePaneModelTest, ParentEntryAndEmptyMessages) {
  EXPECT_EQ(model.rowPaths(), (std::vector<std::string>{"/r/a", "/r/z", "/r/e"}));
  EXPECT_EQ(model.parentDirectoryEntryPath(), std::nullopt) << "none at the scan root";
  show("/r/a", *root.children().find("a"));
  EXPECT_EQ(model.parentDirectoryEntryPath(), "/r");
  model.setSettings({.showsParentDirectoryEntry = false});
  EXPECT_EQ(model.parentDirectoryEntryPath(), std::nullopt);

  using Mode = InvestigationFilterMode;
  struct Case {
    bool active;
    Mode mode;
    bool complete;
    std::string label;
  };
  // Whether membership is complete matters only for an active include or exclude filter, where a
  // partial result must not be presented as a definite no-match. Highlighting hides nothing, so it
  // keeps the plain text. The message is worked out from the inputs, even though the listed folder
  // has children.
  for (const Case& c : std::vector<Case>{
           {false, Mode::includeMatches, false, "No child items"},
           {true, Mode::includeMatches, true, "No matching child items"},
           {true, Mode::includeMatches, false,
            "No child items are currently shown. Filter membership is partial, so this is not a complete no-match "
            "result."},
           {true, Mode::excludeMatches, true, "All child items are excluded"},
           {true, Mode::excludeMatches, false, "No child items are currently shown. Filter membership is partial."},
           {true, Mode::highlightOnly, false, "No child items"}}) {
    inputs.investigation.isActive = c.active;
    inputs.investigation.mode = c.mode;
    inputs.investigation.membershipComplete = c.complete;
    model.update(inputs, {});
    EXPECT_EQ(model.emptyListMessage().accessibilityLabel(), c.label);
  }
}

TEST_F(FileTreeSidePaneModelTest, ClicksAndKeys) {
  const auto rows = model.rowPaths();
  model.click("/r/z", rows, {});
  EXPECT_EQ(selections.back(), "/r/z");
  // The click was only reported, so it has to become the actual selection before Ctrl-click can
  // find z selected and clear it.
  select("/r/z");
  model.click("/r/z", rows, {.control = true});
  EXPECT_EQ(selections.back(), std::nullopt) << "Ctrl-click on the only selected row clears it";

  select(std::nullopt);
  EXPECT_TRUE(model.handleTableKey(FileTreeKey::up, {}));
  // The two entries come from the clicks, which report at once; the move made by Up is added only
  // when the queue runs.
  EXPECT_EQ(selections.size(), 2u) << "keyboard moves wait for the next turn";
  queue.drain();
  EXPECT_EQ(selections.back(), "/r/e") << "Up with no selection takes the last row";
  // The move to /r/e was recorded but not fed back, so there is still no selection. The keys have
  // nothing to act on and are passed on.
  EXPECT_FALSE(model.handleTableKey(FileTreeKey::enter, {}));
  EXPECT_FALSE(model.handleTableKey(FileTreeKey::space, {}));

  select("/r/z");
  // The key counts as handled although z is a file and nothing is opened, so the return value does
  // not tell whether a folder was browsed.
  EXPECT_TRUE(model.handleTableKey(FileTreeKey::enter, {}));
  EXPECT_TRUE(browsed.empty()) << "Return on a file opens nothing";
  EXPECT_FALSE(model.handleTableKey(FileTreeKey::space, {.shift = true}));
  EXPECT_TRUE(model.handleTableKey(FileTreeKey::space, {}));
  EXPECT_EQ(previewed, std::vector<std::string>{"/r/z"});
  select("/r/a");
  EXPECT_TRUE(model.handleTableKey(FileTreeKey::enter, {}));
  EXPECT_EQ(browsed, std::vector<std::string>{"/r/a"});

  show("/r/e", *root.children().find("e"));
  EXPECT_FALSE(model.handleTableKey(FileTreeKey::up, {})) << "Up in an empty list passes on";
}

TEST_F(FileTreeSidePaneModelTest, ScopeNoticeAndSideListDeselection) {
  select("/r/a/f");
  EXPECT_EQ(model.selectionScopeNotice(), std::string(FileTreeSidePaneModel::selectionScopeNoticeText));
  // /r/a/f is not a row of the listed /r, so the side list shows nothing selected. A deselection
  // from it must not wipe a selection it cannot show; once z, a visible row, is selected, the same
  // call goes through.
  model.selectInSideList(std::nullopt);
  EXPECT_TRUE(selections.empty()) << "a deselection keeps an out-of-scope selection";
  select("/r/z");
  EXPECT_EQ(model.selectionScopeNotice(), std::nullopt);
  model.selectInSideList(std::nullopt);
  EXPECT_EQ(selections, std::vector<std::optional<std::string>>{std::nullopt});

  inputs.investigation.isActive = true;
  inputs.investigation.mode = InvestigationFilterMode::excludeMatches;
  // z is still a child of the listed folder, but the filter removes its row, and that is enough to
  // bring the notice back.
  inputs.investigation.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/r/z"});
  select("/r/z");
  EXPECT_TRUE(model.selectionScopeNotice().has_value()) << "an excluded match lies outside the list";
}

TEST_F(FileTreeSidePaneModelTest, LanesFollowTheFocusDownThroughFolders) {
  struct Case {
    std::optional<std::string> selected;
    std::vector<std::string> lanes;
  };
  // The first lane is the listed folder, and each folder on the way to the selection adds one. A
  // selected file adds no lane of its own, a selected folder does. A missing component ends the
  // walk at the last folder that exists, and a path outside leaves just the first lane.
  for (const Case& c : std::vector<Case>{{std::nullopt, {"/r"}},
                                         {"/r", {"/r"}},
                                         {"/r/a/f", {"/r", "/r/a"}},
                                         {"/r/a/b", {"/r", "/r/a", "/r/a/b"}},
                                         {"/r/a/gone/deeper", {"/r", "/r/a"}},
                                         {"/elsewhere", {"/r"}}}) {
    select(c.selected);
    std::vector<std::string> lanes;
    for (const auto& column : model.bottomBrowserColumns()) {
      lanes.push_back(column.path);
    }
    EXPECT_EQ(lanes, c.lanes) << c.selected.value_or("none");
  }
  select("/r/a/f");
  // This call is made for its effect: it asks for the rows of the second lane, which the drain
  // builds and the next call can then read.
  model.bottomBrowserColumns();
  queue.drain();  // the second lane's rows are built off the main queue
  const auto columns = model.bottomBrowserColumns();
  EXPECT_EQ(columns[0].title, "Disk");
  EXPECT_EQ(columns[1].title, "a");
  ASSERT_EQ(columns[1].rows.size(), 2u);
  // The lane of /r/a lists f (5) before b (1), so Down from the selected f reaches b instead of
  // moving among the rows of /r.
  EXPECT_TRUE(model.handleLaneKey(FileTreeKey::down, {}));
  queue.drain();
  EXPECT_EQ(selections.back(), "/r/a/b") << "Down in the second lane stays in it";
  select("/r/a/b");
  EXPECT_TRUE(model.handleLaneKey(FileTreeKey::enter, {}));
  EXPECT_EQ(browsed, std::vector<std::string>{"/r/a/b"}) << "Return opens a folder two levels down";
}

TEST_F(FileTreeSidePaneModelTest, TheChainWalksWhenTheListedFolderChanges) {
  const IndexNodeView b = *root.children().find("a")->children().find("b");
  // The chain does not jump to the new folder: after this drain it stands one level below /r.
  show("/r/a/b", b);
  EXPECT_EQ(model.chainPath(), "/r/a") << "the walk's first step";
  // Advancing the clock only makes the next step due; the drain that follows carries it out.
  clock.advance(std::chrono::milliseconds(100));
  queue.drain();
  EXPECT_EQ(model.chainPath(), "/r/a/b");
  const auto segments = model.chainSegments();
  // There is one segment each for /r, a and b, and the first is labelled with the root's display
  // name instead of its path component.
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments.front().label, "Disk");
}

}  // namespace
}  // namespace quorrel
