/*
 * Exercises the view model behind the unreadable items window without creating any widgets.
 * Hand-made snapshots go in, and the tests read back the selection, the visible rows, the paths to
 * act on and the exact wording. Selection is the stateful part: once the model is marked as shown,
 * a new snapshot or a change of filter removes selected paths that are no longer visible.
 */
#include <gtest/gtest.h>

#include "Quorrel/coverageviews/UnreadableItemsWindowViewModel.h"

namespace quorrel {
namespace {

// Passed in as the number formatter, which keeps the expected wording free of locale-dependent
// digit grouping.
std::string plainCount(std::int64_t value) { return std::to_string(value); }

// Keeps observed equal to the rows plus the omitted ones and counts the expected restrictions from
// the row flags. The other count stays at its default, so a test that depends on it has to set it.
// The rows are moved last because their size and flags are read before.
UnreadableItemsSnapshot unreadableSnapshot(std::vector<UnreadableItemsSnapshot::Row> rows, std::int64_t omitted = 0) {
  UnreadableItemsSnapshot snapshot;
  snapshot.observedCount = static_cast<std::int64_t>(rows.size()) + omitted;
  snapshot.omittedCount = omitted;
  snapshot.reportIsAvailable = true;
  for (const auto& row : rows) {
    snapshot.expectedSystemRestrictionCount += row.isExpectedSystemRestriction ? 1 : 0;
  }
  snapshot.rows = std::move(rows);
  return snapshot;
}

const UnreadableItemsSnapshot::Row kPrivate{"/home/u/a/private", "Permission denied", false};
const UnreadableItemsSnapshot::Row kSecretRow{"/home/u/a/secret", "Permission denied", false};
const UnreadableItemsSnapshot::Row kAudit{"/var/log/audit", "Permission denied", true};

TEST(UnreadableItemsWindowViewModelTest, RevealGroupsByFolderInOrder) {
  using Groups = std::vector<std::vector<std::string>>;
  // Folders come out sorted, and so do the paths inside each one: /a precedes /z, and /z/a
  // precedes /z/b, whatever the input order.
  EXPECT_EQ(UnreadableItemsWindowViewModel::revealGroups({"/z/b", "/a/x", "/z/a"}),
            (Groups{{"/a/x"}, {"/z/a", "/z/b"}}));
  // Paths are normalised before grouping. /z/./q/../a becomes /z/a, which is already there, so it
  // appears once.
  EXPECT_EQ(UnreadableItemsWindowViewModel::revealGroups({"/z/a", "/z/./q/../a"}), (Groups{{"/z/a"}}));
  EXPECT_TRUE(UnreadableItemsWindowViewModel::revealGroups({}).empty());
}

TEST(UnreadableItemsWindowViewModelTest, SelectionIsPrunedOnlyAfterTheFirstShow) {
  UnreadableItemsWindowViewModel model(unreadableSnapshot({kPrivate, kSecretRow, kAudit}), true);
  model.setSelection({kPrivate.path, kAudit.path});
  model.update(unreadableSnapshot({kPrivate, kAudit}));  // the first show's own snapshot
  EXPECT_EQ(model.selection(), (std::set<std::string>{kPrivate.path, kAudit.path}));
  // From here on the selection follows the visible rows. Hiding expected restrictions drops the
  // audit path, and the next snapshot lacks the private one, which leaves nothing selected and
  // nothing to act on.
  model.markShown();
  model.setIncludesExpectedRestrictions(false);
  EXPECT_EQ(model.selection(), std::set<std::string>{kPrivate.path});
  model.update(unreadableSnapshot({kSecretRow}));
  EXPECT_TRUE(model.selection().empty());
  EXPECT_FALSE(model.canAct());
  EXPECT_EQ(model.revealHelp(), "Reveal in File Manager \u2014 select one or more unreadable items first");
  EXPECT_EQ(model.rescanHelp(), "Rescan \u2014 select one or more unreadable items first");
}

TEST(UnreadableItemsWindowViewModelTest, UrlsKeepRowsOnlySorted) {
  const UnreadableItemsWindowViewModel model(unreadableSnapshot({kSecretRow, kPrivate}), false);
  // Paths without a row are dropped, and the result is sorted by path: private comes before secret
  // although the rows and the request have them the other way round.
  EXPECT_EQ(model.urls({kSecretRow.path, "/not/a/row", kPrivate.path}),
            (std::vector<std::string>{kPrivate.path, kSecretRow.path}));
  EXPECT_TRUE(model.urls({"/not/a/row"}).empty());
}

TEST(UnreadableItemsWindowViewModelTest, PlaceholderAndFooterWording) {
  // An empty table has three explanations, checked in turn: the filter hides the rows there are,
  // the report kept no rows, or there was no report but only a count.
  UnreadableItemsWindowViewModel onlyExpected(unreadableSnapshot({kAudit}), false);
  EXPECT_TRUE(onlyExpected.visibleRows().empty());
  EXPECT_EQ(onlyExpected.placeholderDescription(),
            "Only likely system-protected paths are retained. Turn on the toggle to show them.");
  EXPECT_EQ(UnreadableItemsWindowViewModel(unreadableSnapshot({}), false).placeholderDescription(),
            "No exact unreadable path was retained in this bounded report.");
  EXPECT_EQ(UnreadableItemsWindowViewModel(UnreadableItemsSnapshot::make(std::nullopt, 3), false)
                .placeholderDescription(),
            "This scan retained only the unreadable count. Scan again to collect exact paths.");

  // The footer gives the number of omitted observations, with a singular form for 1, and falls
  // back to a general note when nothing was omitted.
  for (const auto& [omitted, note] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "This list belongs to the scan shown in the volume window."},
           {1, "1 additional observation not retained"},
           {2, "2 additional observations not retained"}}) {
    EXPECT_EQ(UnreadableItemsWindowViewModel(unreadableSnapshot({kPrivate}, omitted), false).footerNote(plainCount),
              note);
  }
  const UnreadableItemsWindowViewModel one(unreadableSnapshot({kPrivate}), false);
  EXPECT_EQ(one.headline("/home", plainCount), "1 path was observed as unreadable while scanning /home.");
  // The only row is not an expected restriction, so there is nothing for a toggle to hide or show.
  EXPECT_FALSE(one.showsToggle());
  EXPECT_EQ(one.selectionSummary(plainCount), "No selection");
}

}  // namespace
}  // namespace quorrel
