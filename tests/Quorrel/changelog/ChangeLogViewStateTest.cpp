/*
 * Checks the change log's texts and its selection state without any user interface. The state is
 * fed whole inputs through update and answers through callbacks, which the fixture records as
 * lists of ids and paths, so a test can compare the exact sequence of reports. A set of paths
 * takes the place of the file system when the state asks whether an item still exists. That
 * answer, together with the kind of change, decides whether a row can be opened or previewed.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/changelog/ChangeLogViewState.h"

namespace quorrel {
namespace {

// Groups a non-negative number in threes, working from the right so that the positions still to
// come are not shifted by an insertion. For 1204 the one position is 4 - 3 = 1, giving "1,204";
// for 30 it starts at -1, which is why the index is signed, and nothing is inserted.
std::string commaGrouped(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// Both paths come from the one name: "new.txt" is listed under that relative path and has the full
// path "/root/new.txt", which is the form the fixture's set of present paths uses.
ViewerChangeLogEntry changeEntry(std::int64_t id, std::string name, FSDelta::Kind kind) {
  return {.id = id, .updateID = static_cast<std::uint64_t>(id), .time = {}, .relativePath = name,
          .fullPath = "/root/" + name, .kind = kind};
}

TEST(ChangeLogTextTest, CountBadge) {
  EXPECT_EQ(changeLogCountText(30, 1204, commaGrouped), "Newest 30 of 1,204");
  EXPECT_EQ(changeLogCountText(30, 30, commaGrouped), "30 recent");
  EXPECT_EQ(changeLogCountText(0, 0, commaGrouped), "0 recent");
}

TEST(ChangeLogTextTest, NameAndFolder) {
  struct Case {
    std::string path, name, folder;
  };
  // The folder is written with a leading slash, but an item directly below the root has an empty
  // folder rather than "/". The root itself keeps "/" as its name.
  for (const Case& c : std::vector<Case>{{"Documents/Reports/q3.pdf", "q3.pdf", "/Documents/Reports"},
                                         {"Documents/q3.pdf", "q3.pdf", "/Documents"},
                                         {"q3.pdf", "q3.pdf", ""},
                                         {"Shared", "Shared", ""},
                                         {"/", "/", ""}}) {
    const ChangeLogItemName got = changeLogItemName(c.path);
    EXPECT_EQ(got.name, c.name) << c.path;
    EXPECT_EQ(got.folder, c.folder) << c.path;
  }
}

TEST(ChangeLogTextTest, LocalWallClockTime) {
  const auto at = [](int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving applies on that day. With it
    // the hour survives the round trip through local time in whatever zone the test runs.
    local.tm_isdst = -1;
    return Timestamp(std::chrono::seconds(std::mktime(&local)));
  };
  EXPECT_EQ(changeLogTimeText(at(9, 5, 1)), "09:05:01");
  EXPECT_EQ(changeLogTimeText(at(23, 40, 0)), "23:40:00");
  EXPECT_EQ(changeLogRowAccessibleName(changeEntry(1, "Documents/q3.pdf", FSDelta::Kind::added)),
            "Show Created item Documents/q3.pdf in file list");
}

class ChangeLogViewStateTest : public ::testing::Test {
 protected:
  // These callbacks use members declared further down, so they may run only once the whole fixture
  // has been built.
  ChangeLogViewState state{{.select = [this](const ViewerChangeLogEntry& entry) { activated.push_back(entry.id); },
                            .selectionChanged =
                                [this](const std::optional<ViewerChangeLogEntry>& entry) {
                                  reported.push_back(entry ? entry->id : -1);
                                },
                            .quickLook = [this](const std::string& path) { previewed.push_back(path); }},
                           [this](const std::string& path) { return present.contains(path); }};

  // The count and the truncation flag are fixed at values that differ from an empty input, so a
  // test can see a later update clear them.
  void show(std::vector<ViewerChangeLogEntry> listed, std::optional<std::string> viewerSelection = {}) {
    state.update({.entries = std::move(listed), .changeCount = 40, .historyTruncated = true,
                  .viewerSelection = std::move(viewerSelection)});
  }

  std::set<std::string> present{"/root/new.txt", "/root/edited.txt"};
  std::vector<std::int64_t> activated;
  std::vector<std::int64_t> reported;  // -1: nothing
  std::vector<std::string> previewed;
  // Newest first: a created file, a deleted one, and a modified one that has since moved away.
  std::vector<ViewerChangeLogEntry> entries{changeEntry(3, "new.txt", FSDelta::Kind::added),
                                            changeEntry(2, "gone.txt", FSDelta::Kind::removed),
                                            changeEntry(1, "moved.txt", FSDelta::Kind::modified)};
};

TEST_F(ChangeLogViewStateTest, ActionableRowLeadsToItsItem) {
  show(entries);
  EXPECT_TRUE(reported.empty());  // the first showing reports nothing
  state.select(3);
  EXPECT_TRUE(state.activateSelection());
  state.activate(3);
  EXPECT_TRUE(state.offersQuickLook(3));
  state.quickLook(3);
  // One selection gives one report, while activating through the selection and by id both reach
  // the select callback, hence two entries below.
  EXPECT_EQ(reported, std::vector<std::int64_t>{3});
  EXPECT_EQ(activated, (std::vector<std::int64_t>{3, 3}));
  EXPECT_EQ(previewed, std::vector<std::string>{"/root/new.txt"});
}

TEST_F(ChangeLogViewStateTest, DeletedAndMovedAwayRowsAreInert) {
  show(entries);
  // Row 2 was deleted; row 1 was modified, but its path is not in the present set. They are inert
  // for different reasons and behave alike.
  for (const std::int64_t id : {2, 1}) {
    state.select(id);
    EXPECT_EQ(state.selectedID(), id);
    EXPECT_FALSE(state.activateSelection());
    state.activate(id);
    EXPECT_FALSE(state.offersQuickLook(id));
    state.quickLook(id);
  }
  // The rows can be selected, yet each selection is reported as nothing because there is no item
  // to lead to.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{-1, -1}));
  EXPECT_TRUE(activated.empty());
  EXPECT_TRUE(previewed.empty());
  EXPECT_FALSE(state.offersQuickLook(std::nullopt));
  EXPECT_FALSE(state.offersQuickLook(99));
}

TEST_F(ChangeLogViewStateTest, ReturnWithoutSelectionPasses) {
  show(entries);
  EXPECT_FALSE(state.activateSelection());
  state.select(99);  // not listed: no selection
  EXPECT_FALSE(state.selectedID());
  EXPECT_TRUE(reported.empty());
}

TEST_F(ChangeLogViewStateTest, FollowsTheViewerToTheTopmostRowOfItsPath) {
  // The same path now has two rows, id 4 at the top and id 0 at the bottom, so following the
  // viewer has to choose between them.
  entries.push_back(changeEntry(0, "edited.txt", FSDelta::Kind::modified));
  entries.insert(entries.begin(), changeEntry(4, "edited.txt", FSDelta::Kind::modified));
  show(entries, "/root/edited.txt");
  EXPECT_EQ(state.selectedID(), 4);
  EXPECT_EQ(state.selectedRow(), 0U);
  // The same viewer selection again does not pull the list back; a path without a row changes nothing.
  state.select(3);
  show(entries, "/root/edited.txt");
  EXPECT_EQ(state.selectedID(), 3);
  show(entries, "/root/elsewhere");
  EXPECT_EQ(state.selectedID(), 3);
  // The two later updates add no report, since neither changes the selection.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{4, 3}));
}

TEST_F(ChangeLogViewStateTest, TrimmedSelectionAndNewEpochClearIt) {
  show(entries);
  state.select(3);
  show({entries[1], entries[2]});
  EXPECT_FALSE(state.selectedID());
  state.select(2);
  state.update({});  // a new journal epoch
  EXPECT_FALSE(state.selectedID());
  EXPECT_TRUE(state.input().entries.empty());
  EXPECT_FALSE(state.input().historyTruncated);
  EXPECT_EQ(state.countText(commaGrouped), "0 recent");
  // In order: row 3 selected, row 3 trimmed from the list, deleted row 2 selected (reported as
  // nothing), and the selection cleared by the empty input.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{3, -1, -1, -1}));
}

}  // namespace
}  // namespace quorrel
