/*
 * Drives the investigation filter of a viewer model from request to published result and checks
 * what its observable fields hold at each stage. A test hands the model a tree with adoptSnapshot,
 * requests a filter through the fixture's apply, then drains the harness queue. That one queue
 * serves as both main queue and background worker, so a search makes no progress until the drain.
 * Expectations placed before a drain therefore see the pending state, and those after it see the
 * settled one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using quorrel::testing::textFilter;
using quorrel::testing::ViewerModelHarness;
using FilterMode = InvestigationFilterMode;

// The root holding a/b/c/deep.log and `extra` files named "n<index>.log" beside it.
IndexNode investigationTree(int extra = 0) {
  // Built from the deepest folder upwards, because each node is moved into its parent and must
  // already hold its children by then.
  auto folder = [](std::string name) { return IndexNode(std::move(name), 0, Timestamp{}, NodeKind::directory, std::nullopt); };
  auto file = [](std::string name) { return IndexNode(std::move(name), 5, Timestamp{}, NodeKind::file, std::nullopt); };
  IndexNode c = folder("c");
  c.addChild(file("deep.log"));
  IndexNode b = folder("b");
  b.addChild(std::move(c));
  IndexNode a = folder("a");
  a.addChild(std::move(b));
  // The root node is named with its full path, "/volume/root", while the nodes below carry bare
  // names; the paths the tests expect are that name plus the relative part.
  IndexNode root = folder(std::string(ViewerModelHarness::root));
  root.addChild(std::move(a));
  for (int index = 0; index < extra; ++index) {
    root.addChild(file("n" + std::to_string(index) + ".log"));
  }
  return root;
}

// For example, "a/b" gives "/volume/root/a/b", the form in which matched and context paths are
// compared.
std::string underRoot(std::string_view relative) { return std::string(ViewerModelHarness::root) + "/" + std::string(relative); }

class ViewerInvestigationTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the model is stopped and leftover work
  // settled while the queue still exists.
  void TearDown() override {
    model->stop();
    settleBackgroundWork(harness.queue);
  }

  // Mode and sort are fixed by default, so two calls with an equal filter make the same request,
  // which the duplicate-request test relies on.
  void apply(const InvestigationFilter& filter, FilterMode mode = FilterMode::highlightOnly) {
    model->investigation().applyInvestigationFilter(filter, mode, true, true, ViewerInvestigation::defaultInvestigationSort());
  }

  // Must be declared before the model: the model's initializer calls the harness, and reverse
  // destruction releases the fixture's model reference while the queue and clock are still alive.
  ViewerModelHarness harness;
  // Made without a volume actor, so trees reach the model through the adoptSnapshot calls in each
  // test.
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
};

TEST_F(ViewerInvestigationTest, PublishesMatchesWithTheirFoldersAndDropsTheSameRequestTwice) {
  model->adoptSnapshot(investigationTree(1), 1);
  int idleCalls = 0;
  // With nothing running the callback fires inside the call itself; no drain is needed for the
  // count to reach 1.
  model->investigation().waitForInvestigationPipelineIdle([&idleCalls] { ++idleCalls; });
  EXPECT_EQ(idleCalls, 1) << "no search runs";
  apply(textFilter("deep"));
  EXPECT_TRUE(*model->investigation().investigationIsLoading);
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, 1u);
  bool settledWithAResult = false;
  // Registered while the search is pending, this callback records the state at the moment it runs,
  // which proves that the result is published and the loading flag cleared before waiters are
  // told.
  model->investigation().waitForInvestigationPipelineIdle(
      [&] { settledWithAResult = model->investigation().investigationResult->has_value() && !*model->investigation().investigationIsLoading; });
  EXPECT_FALSE(settledWithAResult);
  harness.queue.drain();
  EXPECT_TRUE(settledWithAResult);
  ASSERT_TRUE(model->investigation().investigationResult->has_value());
  EXPECT_FALSE(*model->investigation().investigationIsLoading);
  EXPECT_EQ(**model->investigation().investigationMatchedPaths, (InvestigationPathSet{underRoot("a/b/c/deep.log")}));
  // Context is the match plus each ancestor up to the root. The sibling n0.log is in neither set,
  // which is why it is deemphasized below.
  EXPECT_EQ(**model->investigation().investigationContextPaths,
            (InvestigationPathSet{underRoot("a/b/c/deep.log"), underRoot("a/b/c"), underRoot("a/b"), underRoot("a"),
                                  std::string(ViewerModelHarness::root)}));
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, 2u);
  const InvestigationPresentationState shown = model->investigation().investigationPresentation();
  EXPECT_TRUE(shown.isActive && shown.membershipComplete);
  EXPECT_EQ(shown.rowPresentation(underRoot("n0.log")), InvestigationPresentationState::RowPresentation::deemphasized);
  EXPECT_EQ(shown.rowPresentation(underRoot("a/b/c/deep.log")),
            InvestigationPresentationState::RowPresentation::emphasized);

  // Emptied first so that a filled draft after the repeated request can only come from that
  // request.
  model->investigation().setInvestigationDraft(InvestigationFilterDraft{});
  apply(textFilter("deep"));
  harness.queue.drain();
  EXPECT_EQ(model->investigation().investigationPipeline().completedCount(), 1) << "no second evaluation";
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, 2u);
  EXPECT_FALSE(model->investigation().investigationDraft->isEmpty()) << "the draft is rebuilt again";
  EXPECT_EQ(harness.filterStore->recentSearches->size(), 1u);
}

TEST_F(ViewerInvestigationTest, WaitsForATreeThenEvaluates) {
  apply(textFilter("deep"));
  EXPECT_TRUE(*model->investigation().investigationIsLoading);
  // Without a tree the request counts as loading but the pipeline has been given no key; adopting
  // the snapshot is what lets the search start.
  EXPECT_FALSE(model->investigation().investigationPipeline().requestedKey());
  model->adoptSnapshot(investigationTree(), 1);
  harness.queue.drain();
  ASSERT_TRUE(model->investigation().investigationResult->has_value());
  EXPECT_EQ((*model->investigation().investigationResult)->totalMatched, 1);
  EXPECT_FALSE(*model->investigation().investigationIsLoading);
}

TEST_F(ViewerInvestigationTest, RefusedAppliesChangeOnlyTheirMessage) {
  model->adoptSnapshot(investigationTree(), 1);
  apply(textFilter("deep"));
  harness.queue.drain();
  const std::uint64_t revision = *model->investigation().investigationPresentationRevision;
  // A random identifier matches no saved filter, which leaves a library error behind for the next
  // apply to clear.
  model->investigation().renameSavedInvestigationFilter(Uuid::random(), "gone");
  ASSERT_TRUE(model->investigation().investigationLibraryError->has_value());

  // Asks for a different mode as well as a different filter, so the unchanged query, mode,
  // revision and result show that a refusal leaves no partial update.
  apply(textFilter(""), FilterMode::includeMatches);
  ASSERT_TRUE(model->investigation().investigationError->has_value());
  EXPECT_FALSE(model->investigation().investigationLibraryError->has_value());
  EXPECT_EQ((*model->investigation().investigationQuery)->include, textFilter("deep"));
  EXPECT_EQ(*model->investigation().investigationMode, FilterMode::highlightOnly);
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, revision);
  EXPECT_TRUE(model->investigation().investigationResult->has_value());

  // The byte 0xff never occurs in valid UTF-8, so this text cannot be prepared as a request, and
  // loading must not stay on.
  apply(textFilter("\xff"));
  EXPECT_EQ(*model->investigation().investigationError, std::string(ViewerInvestigation::investigationRequestUnpreparedText));
  EXPECT_FALSE(*model->investigation().investigationIsLoading);
}

TEST_F(ViewerInvestigationTest, AFilterTheEditorCannotShowIsAppliedButNotSaved) {
  model->adoptSnapshot(investigationTree(), 1);
  // The editor's draft cannot express this alternative of two texts, so the draft stays empty
  // while the search itself still runs and yields a result.
  apply(InvestigationFilter::any({textFilter("deep"), textFilter("n0")}));
  EXPECT_EQ(*model->investigation().investigationLibraryError, std::string(ViewerInvestigation::investigationEditorCannotDisplayText));
  EXPECT_TRUE(model->investigation().investigationDraft->isEmpty());
  harness.queue.drain();
  EXPECT_TRUE(model->investigation().investigationResult->has_value());
  EXPECT_FALSE(model->investigation().saveInvestigationFilter("mine"));
  EXPECT_EQ(*model->investigation().investigationLibraryError, std::string(ViewerInvestigation::investigationEditorCannotSaveText));
  EXPECT_FALSE(model->investigation().renameSavedInvestigationFilter(Uuid{}, "other"));
  EXPECT_EQ(*model->investigation().investigationLibraryError, std::string(ViewerInvestigation::investigationSavedFilterMissingText));
}

TEST_F(ViewerInvestigationTest, AnEmptyDraftClearsTheFilterAndAModeSwitchOnlyRedraws) {
  model->adoptSnapshot(investigationTree(), 1);
  apply(textFilter("deep"));
  harness.queue.drain();
  std::uint64_t revision = *model->investigation().investigationPresentationRevision;

  // Checked without a drain: the revision rises by one at once from the existing matches.
  // Excluding hides deep.log itself, yet its ancestor folder stays visible.
  model->investigation().setInvestigationMode(FilterMode::excludeMatches);
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, ++revision);
  EXPECT_FALSE(model->investigation().investigationPipeline().active()) << "matches do not depend on the mode";
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter, InvestigationFilter::negating(textFilter("deep")));
  EXPECT_FALSE(model->investigation().isVisibleUnderInvestigation(underRoot("a/b/c/deep.log"), true));
  EXPECT_TRUE(model->investigation().isVisibleUnderInvestigation(underRoot("a"), true));

  InvestigationFilterDraft draft;
  // Blanks alone count as an empty draft, so applying it removes the active query and raises the
  // revision once more.
  draft.text = "  ";
  model->investigation().setInvestigationDraft(draft);
  model->investigation().applyInvestigationDraft(FilterMode::includeMatches);
  EXPECT_FALSE(model->investigation().isInvestigationQueryActive());
  EXPECT_EQ(model->investigation().investigationDraft->text, "  ") << "the draft stays";
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, ++revision);
  model->investigation().clearInvestigationFilter(true);
  EXPECT_EQ(*model->investigation().investigationPresentationRevision, revision) << "nothing was shown";
}

TEST_F(ViewerInvestigationTest, ShowsOnlyTheNewestQueryAndAnOlderTreesResultUntilTheNewOne) {
  model->adoptSnapshot(investigationTree(), 1);
  std::vector<std::int64_t> shown;
  const ObservationToken watch = model->investigation().investigationResult.subscribe(
      [&shown](const std::optional<InvestigationNodeResult>& result) {
        // Resets to no result are skipped, so the list holds one match count per published result.
        if (result) {
          shown.push_back(result->totalMatched);
        }
      });
  apply(textFilter("deep"));
  // Either filter matches just deep.log in this tree, so publishing both searches would give {1,
  // 1}; a single 1 shows that only one arrived.
  apply(textFilter(".log"));
  harness.queue.drain();
  EXPECT_EQ(shown, (std::vector<std::int64_t>{1})) << "the superseded search is never shown";
  EXPECT_FALSE(model->investigation().investigationError->has_value()) << "a cancellation is no failure";

  model->scanState = ViewerScanState::complete;
  // deep.log plus the extra files gives 1 + 2 = 3 matches, then 1 + 4 = 5. Both trees are adopted
  // before the drain, and unlike a replaced query the earlier tree still gets its result shown.
  model->adoptSnapshot(investigationTree(2), 2);
  model->adoptSnapshot(investigationTree(4), 3);
  harness.queue.drain();
  EXPECT_EQ(shown, (std::vector<std::int64_t>{1, 3, 5})) << "the older tree's result, then the newer one's";
}

TEST_F(ViewerInvestigationTest, MoreMatchesThanASearchKeepsMarkMembershipIncomplete) {
  // 100,000 extra files plus deep.log make 100,001 matches, one more than the matched paths hold,
  // which is the smallest excess that truncates the result.
  model->adoptSnapshot(investigationTree(100'000), 1);
  apply(textFilter(".log"));
  EXPECT_FALSE(model->investigation().investigationPresentation().membershipComplete) << "no result yet";
  harness.queue.drain();
  EXPECT_TRUE((*model->investigation().investigationResult)->truncated);
  EXPECT_EQ((*model->investigation().investigationMatchedPaths)->size(), 100'000u);
  EXPECT_FALSE(model->investigation().investigationPresentation().membershipComplete);
}

}  // namespace
}  // namespace quorrel
