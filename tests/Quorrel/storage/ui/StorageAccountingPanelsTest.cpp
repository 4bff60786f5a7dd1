/*
 * Exercises the storage dashboard's widgets without a screen: the capacity bar, the status view
 * with its evidence list, the swatch for other used space and the complete window. The first two
 * take fixed preview results, and the tests read back geometry, pixels, texts and accessibility
 * data. The window test instead runs a view model over a staged capacity read, with a main queue
 * it drains itself, so that the unavailable, loading and summary pages can each be seen in turn.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"
#include "Quorrel/storage/ui/StorageAccountingBar.h"
#include "Quorrel/storage/ui/StorageAccountingPreview.h"
#include "Quorrel/storage/ui/StorageAccountingStatusView.h"
#include "Quorrel/storage/ui/StorageEvidenceList.h"
#include "Quorrel/storage/StorageDashboardContent.h"
#include "Quorrel/storage/ui/StorageDashboardWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class StorageAccountingPanelsTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is constructed.
  void SetUp() override { ensureOffscreenApplication(); }
};

// Sends only the release, without a press before it, so the canvas must act on the release.
// sendEvent() delivers at once: any selection callback has run by the time this returns.
void clickAt(QWidget& widget, QPointF at) {
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

TEST_F(StorageAccountingPanelsTest, TheBarDrawsItsBandsInProportionAndClicksToggleTheSelection) {
  const auto defaults = UserDefaults::open("storage-panels-test", {});
  // Every report from the bar in order; nullopt is a selection taken back.
  std::vector<std::optional<std::string>> selections;
  StorageAccountingBar bar(defaults, [&](std::optional<std::string> selection) { selections.push_back(selection); });
  bar.setResult(*storageAccountingPreviewResult("whole-volume"));
  bar.setAttribute(Qt::WA_DontShowOnScreen);
  bar.resize(724, 300);
  bar.show();
  // Showing the bar and handling its pending events gets the layout done; the canvas has no
  // dependable size before that.
  QCoreApplication::processEvents();
  StorageAccountingBarCanvas& canvas = bar.canvas();
  const std::vector<QRectF> segments = canvas.segmentRects();
  ASSERT_EQ(segments.size(), 4U);
  // Widths are shares of the canvas: at 700 wide, the scanned segment would take 428.4.
  EXPECT_NEAR(segments[0].width(), canvas.width() * 0.612, 0.01);
  // An empty band keeps its place in the list, so index 3 is still the free one.
  EXPECT_EQ(segments[1].width(), 0) << "nothing purgeable on Linux";
  EXPECT_NEAR(segments[3].width(), canvas.width() * 0.28, 0.01);

  // The scanned segment wears the accent colour; after the palette switch, the colour-blind blue.
  const QImage before = canvas.grab().toImage();
  const double scale = before.devicePixelRatio();
  // The rectangles are in logical units but the grabbed image is in device pixels: at a ratio of
  // 2, the row at 22 is found at 44.
  const QPoint probe(static_cast<int>(segments[0].center().x() * scale), static_cast<int>(22 * scale));
  const QColor accent = canvas.palette().color(QPalette::Highlight);
  // Hue is compared, with some leeway, so the segment may be lighter or darker than the plain
  // accent colour.
  EXPECT_LT(std::abs(before.pixelColor(probe).hue() - accent.hue()), 20);
  // Ticking the box must do two things: store the preference and repaint the canvas with the other
  // palette.
  bar.findChild<QCheckBox*>()->setChecked(true);
  EXPECT_EQ(defaults->boolValue("quorrel.storage.colorBlindPalette"), true);
  const QColor blind = canvas.grab().toImage().pixelColor(probe);
  EXPECT_LT(blind.red(), 60);
  EXPECT_GT(blind.blue(), 120);

  // The first click selects, the second on the same segment clears, and the fourth legend entry
  // selects just as its segment would.
  clickAt(canvas, segments[0].center());
  clickAt(canvas, segments[0].center());
  clickAt(canvas, canvas.legendRects()[3].center());
  EXPECT_EQ(selections, (std::vector<std::optional<std::string>>{"scanned", std::nullopt, "free"}));

  // A screen reader hears the four segments, then the four legend entries, and presses them.
  QAccessibleInterface* breakdown = QAccessible::queryAccessibleInterface(&canvas);
  ASSERT_NE(breakdown, nullptr);
  ASSERT_EQ(breakdown->childCount(), 8);
  // Children 0 to 3 are segments and 4 to 7 their legend entries, so 1 is the purgeable segment
  // and 7 = 4 + 3 the legend of the free one.
  QAccessibleInterface* purgeable = breakdown->child(1);
  EXPECT_EQ(purgeable->text(QAccessible::Name), QStringLiteral("Purgeable, Estimated"));
  EXPECT_FALSE(purgeable->text(QAccessible::Value).isEmpty());
  EXPECT_TRUE(purgeable->state().invisible) << "a zero-width segment";
  // "Selected" follows the last click, which was on the legend entry for free; child 0 is
  // therefore back to its invitation to select.
  EXPECT_EQ(breakdown->child(3)->text(QAccessible::Description), QStringLiteral("Selected"));
  EXPECT_EQ(breakdown->child(0)->text(QAccessible::Description),
            QStringLiteral("Select to identify this region in the capacity bar"));
  EXPECT_TRUE(breakdown->child(7)->text(QAccessible::Name).startsWith(QStringLiteral("Free, Measured, ")));
  // Pressing the scanned band's legend entry through accessibility must end in the same callback
  // as a mouse click.
  breakdown->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(selections.back(), std::optional<std::string>("scanned"));
  // childAt() takes screen coordinates, hence the mapping. Pointers are compared, so the canvas
  // has to hand out the same interface each time it is asked for a child.
  EXPECT_EQ(breakdown->childAt(canvas.mapToGlobal(segments[0].center().toPoint()).x(),
                               canvas.mapToGlobal(segments[0].center().toPoint()).y()),
            breakdown->child(0));
}

TEST_F(StorageAccountingPanelsTest, WhyShowsTheFactsAndTheEvidenceRowsCarryTheirSections) {
  QWidget view;
  // The view owns both widgets: it deletes them, and one search through it finds the contents of
  // either.
  auto* status = new StorageAccountingStatusView(&view);
  status->setResult(*storageAccountingPreviewResult("inconsistent"));
  (new StorageEvidenceList({}, &view))
      ->setContent(*storageAccountingPreviewResult("inconsistent"), storageAccountingPreviewCoverage(), false);
  // Gathers the texts anew on each call, because a click changes them. Hidden labels are included,
  // as findChildren() doesn't look at visibility.
  const auto texts = [&] {
    QStringList all;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
      all << label->text();
    }
    for (const QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
      all << button->text();
    }
    return all;
  };
  EXPECT_TRUE(texts().contains("Storage readings don't add up"));
  // Since hidden labels would be found too, the facts must not exist as labels until the details
  // are asked for.
  EXPECT_FALSE(texts().contains("Deletion forecast"));
  view.findChild<QToolButton*>("storage.status-details")->click();
  EXPECT_TRUE(status->isShowingDetails());
  EXPECT_TRUE(texts().contains("Deletion forecast"));
  EXPECT_TRUE(texts().contains("Hide details"));
  EXPECT_TRUE(texts().contains("Show 5 boundary paths"));
  EXPECT_TRUE(texts().contains("View 37 Unreadable Items\u2026"));
  const auto* show = view.findChild<QPushButton*>("storage.unreadable-details.show");
  ASSERT_NE(show, nullptr);
  EXPECT_FALSE(show->isEnabled()) << "no action to open the list";
  EXPECT_EQ(show->toolTip(), "Unreadable Items \u2014 no retained path list is available");
  const auto* rescan = view.findChild<QPushButton*>("storage.exclusion-details.rescan");
  ASSERT_NE(rescan, nullptr);
  // Follows from the false given to setContent() above.
  EXPECT_FALSE(rescan->isEnabled());
  EXPECT_EQ(rescan->whatsThis(), "Unavailable while a scan is already in progress");

  // A retained boundary reads out as one element; the disclosure's hint follows its state.
  const auto* mounts = view.findChild<QWidget*>("storage.mount-boundary-details");
  ASSERT_NE(mounts, nullptr);
  EXPECT_EQ(mounts->whatsThis(), "Expands the exact mounted-filesystem paths where scanning stopped");
  // Collected before the toggle is clicked: the rows are already children of the disclosure,
  // whether or not they can be seen.
  QStringList rowNames;
  for (const QWidget* child : mounts->findChildren<QWidget*>()) {
    if (!child->accessibleName().isEmpty()) {
      rowNames << child->accessibleName();
    }
  }
  EXPECT_TRUE(rowNames.contains("Mount boundary /home/alex/mnt/nas. Mounted filesystem; its contents were not scanned."))
      << rowNames.join('|').toStdString();
  const auto rows = view.findChildren<QWidget*>("storage.evidence.row");
  const auto inconsistent = storageAccountingPreviewResult("inconsistent");
  ASSERT_TRUE(inconsistent.has_value());
  // One row for each piece of evidence, beginning with the first.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(inconsistent->evidence.size()));
  EXPECT_EQ(rows.front()->accessibleName().toStdString(), inconsistent->evidence.front().title);
  // Limited to direct children, so that a tool button inside one of the rows can't be taken for
  // the disclosure's own toggle.
  auto* toggle = mounts->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  const QString collapsedHint = toggle->accessibleDescription();
  toggle->click();
  EXPECT_NE(toggle->accessibleDescription(), collapsedHint);
}

TEST_F(StorageAccountingPanelsTest, TheOtherUsedSwatchTakesTheDarkTileOnADarkPalette) {
  // Gives the lightness of a pixel near the top left corner, scaled to device pixels. Only the
  // window colour changes between the calls, so the swatch must tell dark from light by that role.
  const auto fillLightness = [](const QColor& window) {
    OtherUsedSpaceEvidenceSwatch swatch;
    QPalette colors = swatch.palette();
    colors.setColor(QPalette::Window, window);
    swatch.setPalette(colors);
    const QImage image = swatch.grab().toImage();
    const double scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(3 * scale), static_cast<int>(3 * scale)).lightness();
  };
  // Lightness runs from 0 to 255; the margin of 40 asks for a clearly darker tile, not a rounding
  // difference.
  EXPECT_GT(fillLightness(Qt::white), fillLightness(QColor(30, 30, 30)) + 40);
}

TEST_F(StorageAccountingPanelsTest, PresentingSelectsRefreshesAndShowsTheRootsWindow) {
  // Queue and clock are declared outside the inner block, so they outlast the window.
  MainQueue queue;
  ManualClock clock;
  auto reader = std::make_shared<StorageDashboardFilesystemReader>(
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), clock),
      [](const StorageCapacityRequest&, const ScanIOControl&) {
        return StorageCapacityObservation{1000, 400, 400, std::nullopt, StorageAccountingScanScope::wholeVolume};
      },
      [](const std::string&, const ScanIOControl&) { return LocalSnapshotInventory{}; });
  // The purge operations stay empty because this test neither deletes nor purges.
  auto model = StorageDashboardViewModel::make({queue, std::make_shared<MainQueue>(), reader, {}},
                                               {"/data", "", ScanRootKind::volume},
                                               {[] { return std::optional(StorageDashboardViewerLink::Facts{600, {}}); }, {}});
  {
    StorageDashboardWindow window(model, UserDefaults::open("storage-window-test", {}), {});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    EXPECT_EQ(window.windowTitle(), "Storage \u2014 /data");
    EXPECT_EQ(window.minimumSize(), QSize(620, 480));
    EXPECT_EQ(window.size(), QSize(1080, 700));
    // The page index is compared with the enum's value, so the pages must stand in the enum's
    // order. Building the window alone starts no load.
    EXPECT_EQ(window.content()->currentIndex(), static_cast<int>(StorageDashboardContent::unavailable));
    window.present("free");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(*model->selectedBandID, "free");
    // Seen before the queue is drained: present() has selected the band, begun the refresh and
    // shown the window by the time it returns.
    EXPECT_EQ(window.content()->currentIndex(), static_cast<int>(StorageDashboardContent::loading));
    EXPECT_FALSE(window.refreshButton()->isEnabled());
    ASSERT_TRUE(queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20)));
    EXPECT_EQ((*model->result)->indexedAllocatedBytes, 600);
    EXPECT_EQ(window.content()->currentIndex(), static_cast<int>(StorageDashboardContent::summary));
    EXPECT_TRUE(window.refreshButton()->isEnabled());
    window.present(std::nullopt);
    EXPECT_EQ(*model->selectedBandID, std::nullopt) << "an absent band clears the selection";
    // The second present() started another refresh, which is allowed to finish while the window
    // still exists.
    queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20));
  }
  // Waits for leftover background work once the window is gone but while queue and clock are still
  // there.
  settleBackgroundWork(queue);
}

}  // namespace
}  // namespace quorrel
