/*
 * Drives a viewer model over a fixed tree and checks the totals per file kind and the paged list
 * of one kind's files. A request changes part of the model's state at once and gets its answer
 * when the harness queue is drained, so the tests look at the model both before and after a drain.
 * The running query can be read only in between, while the pipeline has an active request. Scan
 * state and search filter are set directly on the model, since both affect what the list shows.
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

// The root holding `songs` songs "s<index>.mp3" of 1 byte in "music" and one photo beside it.
IndexNode fileKindsTree(int songs) {
  IndexNode music("music", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  for (int index = 0; index < songs; ++index) {
    // Counting from 1000 keeps the names equally long: 250 songs run from s1000 to s1249, so a
    // text such as "s10" picks a known share of them.
    music.addChild(IndexNode("s" + std::to_string(1000 + index) + ".mp3", 1, Timestamp{}, NodeKind::file, std::nullopt));
  }
  IndexNode root(std::string(ViewerModelHarness::root), 0, Timestamp{}, NodeKind::directory, std::nullopt);
  root.addChild(std::move(music));
  root.addChild(IndexNode("photo.jpg", 30, Timestamp{}, NodeKind::file, std::nullopt));
  return root;
}

class ViewerFileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model->navigation().zoom(std::string(ViewerModelHarness::root));
    model->adoptSnapshot(fileKindsTree(250), 1);
  }
  // The model stops before the remaining work is settled, and both happen while the harness that
  // the work uses still exists.
  void TearDown() override {
    model->stop();
    settleBackgroundWork(harness.queue);
  }

  // Reads the active request without checking for one, so call it after a request has started and
  // before the queue is drained.
  const FileKindConstituentQuery& runningQuery() const {
    return model->fileKinds().fileKindConstituentPipeline().active()->request.query;
  }

  ViewerModelHarness harness;
  // Declared after the harness because its initializer calls harness.make, and members are
  // initialized in the order they are declared.
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
};

TEST_F(ViewerFileKindsTest, ComputesTheZoomedFoldersKindsAndPagesThroughOneKind) {
  model->fileKinds().requestFileKindStats(std::string(ViewerModelHarness::root) + "/music");
  model->fileKinds().selectFileKindCategory(FileKindCategory::audio);
  harness.queue.drain();
  ASSERT_TRUE(model->fileKinds().fileKindStats->has_value());
  // Count and bytes are both 250 because each song is 1 byte. The photo lies beside "music", not
  // in it, so it adds no row.
  EXPECT_EQ(**model->fileKinds().fileKindStats, (std::vector<FileKindStatsRow>{{FileKindCategory::audio, 250, 250}}));
  // A page holds 200 rows, so the first one leaves 50 of the 250 songs for a second.
  EXPECT_EQ(model->fileKinds().fileKindConstituentRows->size(), 200u);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentTotalCount, 250);
  EXPECT_TRUE(*model->fileKinds().fileKindConstituentHasMore);

  model->fileKinds().selectFileKindCategory(FileKindCategory::audio);
  EXPECT_FALSE(model->fileKinds().fileKindConstituentPipeline().active()) << "the same kind again asks nothing";

  model->fileKinds().loadMoreFileKindConstituents();
  // The next page starts at the number of rows already shown.
  EXPECT_EQ(runningQuery().offset, 200);
  model->fileKinds().loadMoreFileKindConstituents();
  EXPECT_FALSE(model->fileKinds().fileKindConstituentPipeline().pending()) << "no second page while one loads";
  EXPECT_EQ(model->fileKinds().fileKindConstituentRows->size(), 200u) << "the shown rows stay while the next page loads";
  harness.queue.drain();
  EXPECT_EQ(model->fileKinds().fileKindConstituentRows->size(), 250u);
  EXPECT_FALSE(*model->fileKinds().fileKindConstituentHasMore);
  model->fileKinds().loadMoreFileKindConstituents();
  EXPECT_FALSE(model->fileKinds().fileKindConstituentPipeline().active()) << "nothing more to load";
}

TEST_F(ViewerFileKindsTest, SortChoicesToggleOrStartInTheirNaturalDirection) {
  model->fileKinds().selectFileKindCategory(FileKindCategory::audio);
  harness.queue.drain();
  const struct {
    FileKindConstituentSortChoice choice;
    // The steps share one model, so their order matters. The list begins on size, and choosing
    // size again flips it to ascending. Name is a new choice and starts ascending, then flips when
    // repeated. Date starts descending and path ascending, whatever direction came before.
    InvestigationSortDirection direction;
  } steps[] = {
      {FileKindConstituentSortChoice::sizeBytes, InvestigationSortDirection::ascending},
      {FileKindConstituentSortChoice::name, InvestigationSortDirection::ascending},
      {FileKindConstituentSortChoice::name, InvestigationSortDirection::descending},
      {FileKindConstituentSortChoice::modifiedAt, InvestigationSortDirection::descending},
      {FileKindConstituentSortChoice::path, InvestigationSortDirection::ascending},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(rawValue(step.choice));
    model->fileKinds().setFileKindConstituentSort(step.choice);
    EXPECT_EQ(*model->fileKinds().fileKindConstituentSortDirection, step.direction);
    ASSERT_TRUE(model->fileKinds().fileKindConstituentPipeline().active());
    // Rows fetched in the old order cannot be continued in the new one, so a changed sort starts
    // over from offset 0 and empties the list.
    EXPECT_EQ(runningQuery().offset, 0);
    EXPECT_EQ(runningQuery().sort.front().direction, step.direction);
    EXPECT_TRUE(model->fileKinds().fileKindConstituentRows->empty()) << "another order is another list";
    harness.queue.drain();
  }
}

TEST_F(ViewerFileKindsTest, TheListFollowsTheSearchFilterAsItsModeSays) {
  model->fileKinds().selectFileKindCategory(FileKindCategory::audio);
  harness.queue.drain();
  model->fileKinds().setFileKindConstituentUsesCurrentFilter(true);
  EXPECT_FALSE(*model->fileKinds().fileKindConstituentUsesCurrentFilter) << "no search filter to use";

  const InvestigationFilter firstSongs = textFilter("s10");  // s1000 to s1099
  model->investigation().applyInvestigationFilter(firstSongs, FilterMode::highlightOnly, true, false, {});
  EXPECT_FALSE(*model->fileKinds().fileKindConstituentUsesCurrentFilter);
  model->investigation().setInvestigationMode(FilterMode::includeMatches);
  // Going from highlighting to including matches turns the filter on for the list without another
  // call to its setter, and the list is asked for again.
  EXPECT_TRUE(*model->fileKinds().fileKindConstituentUsesCurrentFilter);
  harness.queue.drain();
  EXPECT_EQ(*model->fileKinds().fileKindConstituentTotalCount, 100);
  model->investigation().setInvestigationMode(FilterMode::excludeMatches);
  harness.queue.drain();
  // 250 songs less the 100 matches leaves 150. The photo does not match either, but it is not
  // audio and so is not counted.
  EXPECT_EQ(*model->fileKinds().fileKindConstituentTotalCount, 150) << "the files that do not match";

  model->investigation().clearInvestigationFilter(true);
  EXPECT_FALSE(*model->fileKinds().fileKindConstituentUsesCurrentFilter);
  ASSERT_TRUE(model->fileKinds().fileKindConstituentPipeline().active()) << "the first page again";
  EXPECT_FALSE(runningQuery().include.has_value());
  harness.queue.drain();
  EXPECT_EQ(*model->fileKinds().fileKindConstituentTotalCount, 250);
}

TEST_F(ViewerFileKindsTest, AfterTheScanAnEmptyKindClosesUnlessTheFilterHidesItsFiles) {
  model->scanState = ViewerScanState::complete;
  model->investigation().applyInvestigationFilter(textFilter("nothing-like-this"), FilterMode::includeMatches, true, false, {});
  // The tree does hold a photo, so a count of 0 comes from the filter and the kind stays selected.
  // It holds no video at all, so the next selection closes although the same filter is on.
  model->fileKinds().selectFileKindCategory(FileKindCategory::photo);
  harness.queue.drain();
  EXPECT_EQ(*model->fileKinds().selectedFileKindCategory, FileKindCategory::photo) << "hidden by the filter, not empty";
  EXPECT_EQ(*model->fileKinds().fileKindConstituentTotalCount, 0);

  model->fileKinds().selectFileKindCategory(FileKindCategory::video);
  harness.queue.drain();
  EXPECT_FALSE(model->fileKinds().selectedFileKindCategory->has_value());

  model->scanState = ViewerScanState::scanning;
  // With the filter gone, only the unfinished scan can be what keeps the empty video kind
  // selected.
  model->investigation().clearInvestigationFilter(true);
  model->fileKinds().selectFileKindCategory(FileKindCategory::video);
  harness.queue.drain();
  EXPECT_EQ(*model->fileKinds().selectedFileKindCategory, FileKindCategory::video) << "the scan may still find some";
}

TEST_F(ViewerFileKindsTest, ARetryAsksAgainForTheFailedPage) {
  model->navigation().zoom(std::string(ViewerModelHarness::root) + "/music");
  model->fileKinds().selectFileKindCategory(FileKindCategory::audio);
  harness.queue.drain();
  IndexNode withoutMusic(std::string(ViewerModelHarness::root), 0, Timestamp{}, NodeKind::directory, std::nullopt);
  // The new tree lacks the zoomed "music" folder, so the second page has nothing to read from and
  // fails, while the 200 rows of the first page are already shown.
  model->adoptSnapshot(std::move(withoutMusic), 2);
  model->fileKinds().loadMoreFileKindConstituents();
  harness.queue.drain();
  ASSERT_TRUE(model->fileKinds().fileKindConstituentError->has_value());
  EXPECT_EQ(model->fileKinds().fileKindConstituentRows->size(), 200u) << "a failed page keeps the rows";

  model->fileKinds().retryFileKindConstituents();
  ASSERT_TRUE(model->fileKinds().fileKindConstituentPipeline().active());
  // The retry repeats the failed page at offset 200 instead of starting again at 0, and clears the
  // error as it starts, before any answer.
  EXPECT_EQ(runningQuery().offset, 200);
  EXPECT_FALSE(model->fileKinds().fileKindConstituentError->has_value());
}

}  // namespace
}  // namespace quorrel
