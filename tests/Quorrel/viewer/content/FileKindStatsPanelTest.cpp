/*
 * Checks the file kind panel without looking at widgets: its text helpers, the states it derives
 * from the model, and the requests it causes. The panel reads published statistics and lists from
 * the model's `fileKinds` part and sends sorting, category and selection changes back to the
 * model. Some tests run the real pipelines and drain the queue for results, while others publish
 * chosen values with `showForTesting` to reach a state directly. The fixture zooms to the root and
 * adopts a tree of 250 songs and one photo before each of its tests.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/FileKindStatsPanel.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/text/LocalizedInteger.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using quorrel::testing::ViewerModelHarness;

std::string kindsPath(std::string_view name) { return std::string(ViewerModelHarness::root) + "/" + std::string(name); }

// music/ with `songs` one-byte songs and a 30-byte photo beside it.
IndexNode kindsPanelTree(int songs) {
  // Numbering starts at 1000 so that the names have equal length and sort by name in the order
  // they were added: 250 songs run from `s1000.mp3` to `s1249.mp3`. The songs are added before
  // `music` is moved into the root, because the local node must not be used after that.
  IndexNode music("music", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  for (int index = 0; index < songs; ++index) {
    music.addChild(IndexNode("s" + std::to_string(1000 + index) + ".mp3", 1, Timestamp{}, NodeKind::file, std::nullopt));
  }
  IndexNode root(std::string(ViewerModelHarness::root), 0, Timestamp{}, NodeKind::directory, std::nullopt);
  root.addChild(std::move(music));
  root.addChild(IndexNode("photo.jpg", 30, Timestamp{}, NodeKind::file, std::nullopt));
  return root;
}

// Joins a real model and panel over the sample tree. Nothing calls `appear` during setup, so a
// test starts before the panel has asked for statistics.
class FileKindStatsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model->navigation().zoom(std::string(ViewerModelHarness::root));
    model->adoptSnapshot(kindsPanelTree(250), 1);
  }
  // Stopping comes first so that the model starts no new work, and the wait then lets background
  // work end before the members it uses are destroyed.
  void TearDown() override {
    model->stop();
    settleBackgroundWork(harness.queue);
  }
  // Tells which folder the latest statistics request was for. It is empty before the first request
  // and after the request has been forgotten, which is how the tests see that nothing was asked.
  std::optional<std::string> requestedStatsPath() const {
    const auto& key = model->fileKinds().fileKindStatsPipeline().requestedKey();
    return key ? std::optional(key->zoomedPath) : std::nullopt;
  }

  // The order matters: the model is made by the harness and the panel is built on the model, so
  // each must exist before the next and is destroyed after it.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  FileKindStatsPanel panel{*model, std::string(ViewerModelHarness::root)};
};

// Category identifiers can differ from the enumerator names, as `app` gives `application`. File
// identifiers use the last path component only.
TEST(FileKindStatsPanelTexts, IdentifiersFollowTheirTables) {
  EXPECT_EQ(FileKindStatsPanel::categoryIdentifier(FileKindCategory::app), "application");
  EXPECT_EQ(FileKindStatsPanel::categoryIdentifier(FileKindCategory::aiModel), "ai-model");
  EXPECT_EQ(FileKindStatsPanel::categoryIdentifier(FileKindCategory::toolData), "tool-data");
  EXPECT_EQ(FileKindStatsPanel::categoryIdentifier(FileKindCategory::photo), "photo");
  // Runs of other characters become one dash and leading ones are dropped, so `annual report.pdf`
  // gives `annual-report-pdf`. Underscores are dropped at the start but kept inside, hence
  // `init__-py`. Accented letters stay, a trailing slash is ignored, and a name with nothing left
  // becomes `item`.
  const struct {
    const char* path;
    const char* identifier;
  } files[] = {
      {"/docs/annual report.pdf", "annual-report-pdf"},
      {"/home/me/.bashrc", "bashrc"},
      {"/x/#!?.", "item"},
      {"/x/__init__.py", "init__-py"},
      {"/x/Résumé 2.txt", "Résumé-2-txt"},
      {"/x/folder/", "folder"},
  };
  for (const auto& file : files) {
    EXPECT_EQ(FileKindStatsPanel::fileIdentifier(file.path), file.identifier) << file.path;
  }
}

// A total of 0 must give 0.0% and not divide by zero. Otherwise the share is the row's bytes over
// the total, so 250 of 1000 is 25.0%. One file takes the singular.
TEST(FileKindStatsPanelTexts, RowTextsShowShareCountAndAccessibleLabel) {
  const struct {
    FileKindStatsRow row;
    std::int64_t total;
    const char* percent;
    const char* count;
  } cases[] = {
      {{FileKindCategory::video, 0, 0}, 0, "0.0%", "0 files"},
      {{FileKindCategory::video, 500, 1}, 500, "100.0%", "1 file"},
      {{FileKindCategory::code, 250, 1234}, 1000, "25.0%", "1234 files"},
  };
  for (const auto& item : cases) {
    const auto texts = FileKindStatsPanel::rowTexts(item.row, item.total);
    EXPECT_EQ(texts.percent, item.percent);
    EXPECT_EQ(texts.count, item.count);
  }
  // 1,500 of 3,000 bytes is 50.0%, and the size is rounded to whole kilobytes, so it reads 2 KB.
  const auto texts = FileKindStatsPanel::rowTexts({FileKindCategory::aiModel, 1'500, 2}, 3'000);
  EXPECT_EQ(texts.accessibilityLabel, "AI Model, 2 KB, 50.0%, 2 files");
  // Adding 5 to the largest 64-bit value would overflow, which is undefined for signed integers,
  // so the total has to stop at the maximum.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(FileKindStatsPanel::grandTotal({{FileKindCategory::video, most, 1}, {FileKindCategory::code, 5, 1}}), most);
}

// Requests are costly compared with model notifications, so the panel must ask again only when the
// folder or the snapshot differs from what it last asked for.
TEST_F(FileKindStatsPanelTest, AsksForStatisticsOnAppearanceAndOnChangesOnly) {
  panel.appear();
  EXPECT_EQ(requestedStatsPath(), std::string(ViewerModelHarness::root));
  harness.queue.drain();
  ASSERT_TRUE(model->fileKinds().fileKindStats->has_value());
  EXPECT_EQ(panel.summaryState(), FileKindStatsPanel::SummaryState::rows);

  // Erasing the remembered request makes a repeat visible: if the panel asked again, the path
  // would be set once more, even for the same folder.
  model->fileKinds().forgetFileKindStatsRequestForTesting();
  panel.modelDidChange();
  EXPECT_FALSE(requestedStatsPath()) << "nothing changed, nothing asked";
  panel.setParentPath(std::string(ViewerModelHarness::root));
  EXPECT_FALSE(requestedStatsPath()) << "the same folder again asks nothing";

  panel.setParentPath(kindsPath("music"));
  EXPECT_EQ(requestedStatsPath(), kindsPath("music"));
  harness.queue.drain();
  model->fileKinds().forgetFileKindStatsRequestForTesting();
  // The folder stays the same while the snapshot version goes from 1 to 2, and that alone must be
  // enough for a new request.
  model->adoptSnapshot(kindsPanelTree(3), 2);
  panel.modelDidChange();
  EXPECT_EQ(requestedStatsPath(), kindsPath("music")) << "a newer snapshot asks again for the same folder";
}

// Statistics that have not arrived and statistics that arrived with no rows are different states:
// the first shows `analyzing`, the second `empty`.
TEST_F(FileKindStatsPanelTest, SummaryStatesFollowThePublishedStatistics) {
  EXPECT_EQ(panel.summaryState(), FileKindStatsPanel::SummaryState::analyzing);
  model->fileKinds().showForTesting({.stats = std::vector<FileKindStatsRow>{}});
  EXPECT_EQ(panel.summaryState(), FileKindStatsPanel::SummaryState::empty);
  panel.selectCategory(FileKindCategory::audio);
  EXPECT_EQ(*model->fileKinds().selectedFileKindCategory, FileKindCategory::audio);
}

// Walks one panel through its list states in sequence. `showForTesting` changes just the fields it
// is given, so values from earlier steps stay in force and the order of the steps matters.
TEST_F(FileKindStatsPanelTest, BodyAndFooterFollowTheListsState) {
  panel.selectCategory(FileKindCategory::aiModel);
  EXPECT_EQ(panel.constituentBody(), FileKindStatsPanel::ConstituentBody::loading);
  // Loading has ended with no rows and no error, which is what counts as no match.
  model->fileKinds().showForTesting({.isLoading = false});
  EXPECT_EQ(panel.constituentBody(), FileKindStatsPanel::ConstituentBody::noMatch);
  EXPECT_EQ(panel.noMatchCaption(), "No matching ai model files.");
  model->fileKinds().showForTesting({.error = std::string("boom")});
  EXPECT_EQ(panel.constituentBody(), FileKindStatsPanel::ConstituentBody::error);

  // The error from the previous step is still set here, so this shows that rows take precedence
  // over it in the body.
  model->fileKinds().showForTesting(
      {.rows = std::vector<InvestigationMatch>{{kindsPath("a.gguf"), "a.gguf", NodeKind::file, "gguf", 1, 0}}});
  EXPECT_EQ(panel.constituentBody(), FileKindStatsPanel::ConstituentBody::rows) << "rows show whatever the error";
  // More rows are available, but the error is still set, so the panel offers a retry in place of
  // paging.
  model->fileKinds().showForTesting({.hasMore = true});
  EXPECT_TRUE(panel.showsRetryLine());
  EXPECT_EQ(panel.footerPaging(), FileKindStatsPanel::FooterPaging::none) << "no Load More beside an error";
  // An explicitly empty optional clears the error. Leaving the field out would keep `boom` and the
  // footer would still show no paging.
  model->fileKinds().showForTesting({.error = std::optional<std::string>()});
  EXPECT_EQ(panel.footerPaging(), FileKindStatsPanel::FooterPaging::loadMore);
  model->fileKinds().showForTesting({.isLoading = true});
  EXPECT_EQ(panel.footerPaging(), FileKindStatsPanel::FooterPaging::loading);

  // The total of 100,500 lies above the limit of 100,000 listed files, and no further page exists,
  // so the note has to explain why the remaining 500 cannot be reached.
  model->fileKinds().showForTesting({.totalCount = 100'500, .totalBytes = 1'500, .hasMore = false});
  EXPECT_TRUE(panel.showsLimitNote());
  EXPECT_EQ(FileKindStatsPanel::limitNote(), "Showing the first " + localizedInteger(100'000) +
                                                 " files. Refine the current filter to investigate the remainder.");
  EXPECT_EQ(panel.summaryLine(), localizedInteger(100'500) + " files \u00B7 2 KB");
  // Only the count changes; the 1,500 bytes from the previous step remain, so the line still ends
  // in 2 KB. With a total of 1 the limit note disappears.
  model->fileKinds().showForTesting({.totalCount = 1});
  EXPECT_EQ(panel.summaryLine(), "1 file \u00B7 2 KB");
  EXPECT_FALSE(panel.showsLimitNote());
}

// The queue is drained after selecting the category so that its own request is finished. Any
// active request seen afterwards must then come from a sorting step.
TEST_F(FileKindStatsPanelTest, SortMenuIgnoresTheCurrentFieldAndTheButtonFlipsTheDirection) {
  panel.selectCategory(FileKindCategory::audio);
  harness.queue.drain();
  panel.chooseSort(FileKindConstituentSortChoice::sizeBytes);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentSortDirection, InvestigationSortDirection::descending);
  EXPECT_FALSE(model->fileKinds().fileKindConstituentPipeline().active()) << "the current field asks nothing";
  // A new field brings its own starting direction: names begin ascending, although the size order
  // before it was descending.
  panel.chooseSort(FileKindConstituentSortChoice::name);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentSortDirection, InvestigationSortDirection::ascending);
  harness.queue.drain();
  panel.flipSortDirection();
  EXPECT_EQ(*model->fileKinds().fileKindConstituentSortDirection, InvestigationSortDirection::descending);
  ASSERT_TRUE(model->fileKinds().fileKindConstituentPipeline().active());
  // A changed direction reorders the whole list, so loading has to begin again at the first row
  // instead of continuing from the current page.
  EXPECT_EQ(model->fileKinds().fileKindConstituentPipeline().active()->request.query.offset, 0);
}

// Zooming into `music` keeps the photo, which lies beside that folder, out of the audio list. It
// therefore serves as a valid selection that the list does not contain.
TEST_F(FileKindStatsPanelTest, SelectionFollowsTheListOnlyForListedFiles) {
  model->navigation().zoom(kindsPath("music"));
  panel.selectCategory(FileKindCategory::audio);
  harness.queue.drain();
  const std::string listed = model->fileKinds().fileKindConstituentRows->front().path;
  EXPECT_FALSE(panel.selectionScopeNotice());

  model->navigation().setSelectedNodePath(kindsPath("photo.jpg"));
  EXPECT_EQ(panel.selectionScopeNotice(), std::string(FileKindStatsPanel::selectionScopeNoticeText));
  EXPECT_FALSE(panel.openSelectedRow()) << "Return passes on for an item outside the list";
  // The list reports an empty selection because it has no row for the photo. Passing that on to
  // the model would wipe out a selection made in another part of the viewer.
  panel.listSelectionChanged(std::nullopt);
  EXPECT_EQ(*model->navigation().selectedNodePath, kindsPath("photo.jpg")) << "a selection made elsewhere stays";

  panel.listSelectionChanged(listed);
  EXPECT_EQ(*model->navigation().selectedNodePath, listed);
  EXPECT_FALSE(panel.selectionScopeNotice());
  EXPECT_TRUE(panel.openSelectedRow());
  // The same empty report now clears the model, because the selected path is one of the listed
  // rows.
  panel.listSelectionChanged(std::nullopt);
  EXPECT_FALSE(model->navigation().selectedNodePath->has_value()) << "clearing the list clears a listed selection";
}

}  // namespace
}  // namespace quorrel
