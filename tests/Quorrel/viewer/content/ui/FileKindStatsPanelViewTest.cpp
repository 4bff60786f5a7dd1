/*
 * Runs the file kind panel offscreen over a real view model with a small adopted tree, and checks
 * what it shows through its list models, captions, widget visibility and pixels. Clicks and model
 * changes take effect through the harness queue and Qt's event loop, so tests call settle() before
 * reading the panel. Checks made without it look on purpose at the state before that work has run.
 * The panel, the model and the environment share the harness's clock, queue, notifications and
 * settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ui/FileKindRowDelegates.h"
#include "Quorrel/viewer/content/ui/FileKindStatsPanelView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// A root with two films, one song and an empty folder; the panel beside nothing else.
class FileKindStatsPanelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    // The sizes give the expected shares: video has 10,000 of 13,000 bytes, or 76.9%, and audio
    // the other 3,000. Video is therefore row 0 and audio row 1.
    IndexNode tree(ViewerModelHarness::root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
    tree.addChild(IndexNode("long.mp4", 9'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(IndexNode("short.mp4", 1'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(IndexNode("song.mp3", 3'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(IndexNode("empty", 0, Timestamp{}, NodeKind::directory, std::nullopt));
    model->navigation().zoom(std::string(ViewerModelHarness::root));
    model->adoptSnapshot(std::move(tree), 1);
  }
  // The panel goes first because it uses the model, and the queue is settled last so that work
  // left by either has run before the harness is destroyed.
  void TearDown() override {
    panel.reset();
    model->stop();
    settleBackgroundWork(harness.queue);
  }
  FileKindStatsPanelView& show() {
    panel = std::make_unique<FileKindStatsPanelView>(model, environment);
    panel->resize(320, 480);
    panel->show();
    settle();
    return *panel;
  }
  // Queue work can cause Qt events and events can queue more work, so the two take turns a few
  // times. The panel must exist, as the final refresh is called on it.
  void settle() {
    for (int turn = 0; turn < 5; ++turn) {
      harness.queue.drain();
      QApplication::processEvents();
    }
    panel->refresh();
  }
  // Sends the events directly, so the click has been handled on return. Item views take mouse
  // input on their viewport, so that is the target to pass, with a point in its coordinates. The
  // release reports no button as still held.
  static void click(QWidget* target, QPoint point) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, point, target->mapToGlobal(point), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &event);
    }
  }
  // Samples the swatch of the first row, 12 pixels from its left edge at mid-height. A change to
  // the delegate's margins or swatch size can move this point off the colour.
  QColor swatchPixel() const {
    QListView* list = panel->aggregateList();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    return list->viewport()->grab().toImage().pixelColor(row.left() + 12, row.center().y());
  }

  // Declaration order matters: the model and environment are made from the harness, and members
  // are destroyed in reverse, so the harness goes last.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  AggregateViewEnvironment environment{harness.clock, harness.queue, harness.notifications, harness.settings};
  std::unique_ptr<FileKindStatsPanelView> panel;
};

TEST_F(FileKindStatsPanelViewTest, ShowsProgressThenRowsInThePublishedOrder) {
  // Built without settling, so the caption is read before any rows have arrived. The call to
  // show() below then replaces this panel.
  panel = std::make_unique<FileKindStatsPanelView>(model, environment);
  EXPECT_EQ(panel->summaryCaption(), QStringLiteral("Analyzing file kinds…"));
  show();
  QListView* list = panel->aggregateList();
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_TRUE(panel->summaryCaption().isEmpty());
  const QModelIndex video = list->model()->index(0, 0);
  EXPECT_EQ(video.data().toString(), QStringLiteral("Video"));
  EXPECT_EQ(video.data(fileKindDetailRole).toString(), QStringLiteral("76.9% · 2 files"));
  EXPECT_EQ(video.data(fileKindIdentifierRole).toString(), QStringLiteral("file-kinds.aggregate.video"));

  model->navigation().zoom(std::string(ViewerModelHarness::root) + "/empty");
  settle();
  EXPECT_EQ(panel->summaryCaption(), QStringLiteral("No files in this folder."));
}

TEST_F(FileKindStatsPanelViewTest, AClickOpensTheKindAndLeavesNoHighlightedRow) {
  show();
  QListView* list = panel->aggregateList();
  const QRect song = list->visualRect(list->model()->index(1, 0));
  click(list->viewport(), song.center());
  EXPECT_EQ(*model->fileKinds().selectedFileKindCategory, FileKindCategory::audio);
  // The selection is cleared after a click; the second click on this row at the end of the test
  // has to open the kind again.
  EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
  settle();
  ASSERT_TRUE(panel->constituentPage()->isVisible());
  ASSERT_EQ(panel->constituentList()->model()->rowCount(), 1);
  EXPECT_EQ(panel->constituentList()->model()->index(0, 0).data(fileKindIdentifierRole).toString(),
            QStringLiteral("file-kinds.constituent.song-mp3"));

  panel->findChild<QToolButton*>(QStringLiteral("file-kinds.back"))->click();
  settle();
  EXPECT_FALSE(model->fileKinds().selectedFileKindCategory->has_value());
  click(list->viewport(), song.center());
  EXPECT_EQ(*model->fileKinds().selectedFileKindCategory, FileKindCategory::audio) << "the same row opens again";
}

TEST_F(FileKindStatsPanelViewTest, AThemeChangeRecoloursTheSwatches) {
  // An unknown theme name, stored before the panel is built, must fall back to casino.
  harness.settings->set(settings::colorTheme.key, std::string("no-such-theme"));
  show();
  EXPECT_EQ(panel->colorTheme(), ColorTheme::casino);
  const auto distance = [](const QColor& one, const QColor& other) {
    return std::abs(one.red() - other.red()) + std::abs(one.green() - other.green()) +
           std::abs(one.blue() - other.blue());
  };
  const QColor casino = aggregateCategoryColor(FileKindCategory::video, ColorTheme::casino);
  const QColor graphite = aggregateCategoryColor(FileKindCategory::video, ColorTheme::graphite);
  // Makes the pixel checks meaningful: with more than 30 between the two colours, no pixel can be
  // within 3 of both.
  ASSERT_GT(distance(casino, graphite), 30);
  EXPECT_LE(distance(swatchPixel(), casino), 3);
  // The setting is stored before the notification is posted, so that a reader woken by it finds
  // the new theme.
  SettingsStore::setColorTheme(ColorTheme::graphite, *harness.settings);
  harness.notifications.post(Notification{std::string(settings_notifications::colorThemeChanged), {}, {}});
  settle();
  EXPECT_LE(distance(swatchPixel(), graphite), 3);
}

TEST_F(FileKindStatsPanelViewTest, ErrorsShowTryAgainWithoutRowsAndRetryBesideThem) {
  show();
  model->fileKinds().selectFileKindCategory(FileKindCategory::video);
  settle();
  // A widget counts as visible just when its parents are too, so the names looked up here need the
  // constituent page to be open.
  const auto visible = [this](const char* name) {
    const auto* widget = panel->findChild<QWidget*>(QString::fromUtf8(name));
    return widget != nullptr && widget->isVisible();
  };
  ASSERT_EQ(panel->constituentList()->model()->rowCount(), 2);
  EXPECT_FALSE(visible("file-kinds.load-more"));
  // With rows present and an error set, retry appears and load-more stays hidden, although more
  // rows are said to exist.
  model->fileKinds().showForTesting({.hasMore = true, .error = std::string("The matching files couldn’t be loaded.")});
  settle();
  EXPECT_TRUE(visible("file-kinds.retry"));
  EXPECT_FALSE(visible("file-kinds.load-more"));

  // Gives just the rows; the error set above stays in force, as the caption check shows. With no
  // rows left, "try again" is the button to expect.
  model->fileKinds().showForTesting({.rows = std::vector<InvestigationMatch>{}});
  settle();
  EXPECT_TRUE(visible("file-kinds.try-again"));
  EXPECT_EQ(panel->constituentCaption(), QStringLiteral("The matching files couldn’t be loaded."));
  panel->findChild<QPushButton*>(QStringLiteral("file-kinds.try-again"))->click();
  // Checked before settling, while the request is still active; draining the queue first could
  // finish it.
  ASSERT_TRUE(model->fileKinds().fileKindConstituentPipeline().active())
      << "Try Again asks once more for the first page";
  EXPECT_EQ(model->fileKinds().fileKindConstituentPipeline().active()->request.query.offset, 0);
}

}  // namespace
}  // namespace quorrel
