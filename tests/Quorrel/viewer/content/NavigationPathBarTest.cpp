/*
 * Checks what NavigationPathBar computes from plain strings and flags, through static calls.
 * segments splits a path into label and path pairs, starting at the root. content returns the
 * crumbs plus a history array in which indexes 0, 1 and 2 are Back, Forward and Up. Labels, help
 * texts and shortcuts are compared as whole strings, so a change of wording has to be made here as
 * well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/viewer/content/NavigationPathBar.h"

namespace quorrel {
namespace {

// Flattens the trail so that one comparison covers labels, paths and order. The separator goes in
// front of a segment once text is non-empty, so an empty list gives an empty string and two
// segments give "R=/r | a=/r/a".
std::string describeTrail(const std::vector<BreadcrumbSegment>& segments) {
  std::string text;
  for (const BreadcrumbSegment& segment : segments) {
    text += (text.empty() ? "" : " | ") + segment.label + "=" + segment.path;
  }
  return text;
}

TEST(NavigationPathBar, SegmentsFromTheRootToThePath) {
  struct Case {
    std::string root;
    std::string path;
    std::string expected;
  };
  // Doubled and trailing slashes add no segment. A path outside the root becomes one segment
  // labelled with the whole path. "/rx" counts as outside "/r" because whole components are
  // compared, not leading characters.
  const std::vector<Case> cases{
      {"/r", "/r", "R=/r"},
      {"/r", "/r/a/b", "R=/r | a=/r/a | b=/r/a/b"},
      {"/", "/usr/share", "R=/ | usr=/usr | share=/usr/share"},
      {"/r", "/r//a/", "R=/r | a=/r/a"},
      {"/r", "/elsewhere/x", "R=/r | /elsewhere/x=/elsewhere/x"},
      {"/r", "/rx", "R=/r | /rx=/rx"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(describeTrail(NavigationPathBar::segments(entry.root, entry.path, "R")), entry.expected) << entry.path;
  }
}

TEST(NavigationPathBar, AtTheRootOneCurrentCrumbAndUpDisabled) {
  // The empty third argument means no separate shown folder, so the trail ends at the second path.
  // The two flags enable Back and Forward: false, true gives a disabled history[0] and an enabled
  // history[1].
  const auto content = NavigationPathBar::content("/r", "/r", "", false, true, "r");
  ASSERT_EQ(content.crumbs.size(), 1U);
  EXPECT_TRUE(content.crumbs[0].isCurrent());
  EXPECT_EQ(content.crumbs[0].symbol, "house.fill");
  EXPECT_FALSE(content.crumbs[0].hasHomeKeyboardShortcut);
  EXPECT_EQ(content.crumbs[0].accessibilityLabel, "Select current folder, r");
  const NavigationHistoryButton& up = content.history[2];
  EXPECT_FALSE(up.enabled);
  // A disabled button's help says what would make it usable, while an enabled one names its action
  // and its key.
  EXPECT_EQ(up.help, "Up \u2014 already at the scan root; browse into a folder to use this control");
  EXPECT_FALSE(content.history[0].enabled);
  EXPECT_EQ(content.history[0].help, "Back \u2014 browse to a folder or select an item to create a history entry");
  EXPECT_TRUE(content.history[1].enabled);
  EXPECT_EQ(content.history[1].help, "Restore the next folder, map scope, and selection (Ctrl+])");
}

TEST(NavigationPathBar, BelowTheRootAncestorsOpenAndTheRootCarriesTheHomeKey) {
  const auto content = NavigationPathBar::content("/r", "/r/a/b", "", true, false, "r");
  ASSERT_EQ(content.crumbs.size(), 3U);
  // Three crumbs show the three roles: the root returns, a folder in between opens, and the last
  // one selects the current folder.
  const BreadcrumbCrumb& root = content.crumbs[0];
  EXPECT_EQ(root.action, BreadcrumbCrumb::Action::returnToRoot);
  EXPECT_EQ(root.symbol, "house.fill");
  EXPECT_TRUE(root.hasHomeKeyboardShortcut);
  EXPECT_EQ(root.help, "Return to volume root (Ctrl+Shift+Up)");
  EXPECT_EQ(root.accessibilityLabel, "Return to volume root");
  EXPECT_EQ(root.accessibilityHint, "Opens /r");
  const BreadcrumbCrumb& folder = content.crumbs[1];
  EXPECT_EQ(folder.action, BreadcrumbCrumb::Action::openFolder);
  EXPECT_EQ(folder.symbol, "folder");
  EXPECT_EQ(folder.help, "Go to a");
  EXPECT_EQ(content.crumbs[2].symbol, "location.fill");
  EXPECT_EQ(content.crumbs[2].help, "Select b and highlight its represented files");
  EXPECT_TRUE(content.history[2].enabled);
}

TEST(NavigationPathBar, TrailFollowsTheShownFolderButtonsTheModel) {
  // Mid-walk the trail shows /r/a while the model is already at /r: Up still follows the model.
  const auto content = NavigationPathBar::content("/r", "/r", "/r/a", true, false, "r");
  // Two crumbs can come only from the shown "/r/a", as the model's "/r" would give one. Up is
  // judged by "/r", so it stays disabled.
  EXPECT_EQ(content.crumbs.size(), 2U);
  EXPECT_FALSE(content.history[2].enabled);
}

TEST(NavigationPathBar, ShortcutsUseCtrl) {
  const auto content = NavigationPathBar::content("/r", "/r/a", "", true, true, "r");
  // The pairs stand in the order of the history array, because the loop matches them by index.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Back", "Ctrl+["}, {"Forward", "Ctrl+]"}, {"Up", "Ctrl+Up"}};
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(content.history[index].title, expected[index].first);
    EXPECT_EQ(content.history[index].shortcut, expected[index].second);
  }
  EXPECT_EQ(NavigationPathBar::homeShortcut, "Ctrl+Shift+Up");
  EXPECT_EQ(content.history[2].help,
            "Open the parent folder in the file browser (Ctrl+Up); the map changes only if needed to include it");
}

}  // namespace
}  // namespace quorrel
