/*
 * Drives a real sunburst view in an offscreen window and checks it by its pixels, its selection
 * and its accessible elements. The base fixture builds the window and the tree; SetUp then
 * switches to the sunburst and waits for a first picture. Tests change the model or the stored
 * settings, then either look at once, to catch the state before a new picture is ready, or call
 * settle to wait for it. Colours are sampled at angles around the centre, so the tests depend on
 * the 3 to 1 size ratio of the two files.
 */
#include "Quorrel/viewer/visualizations/ui/SunburstWidget.h"

#include <QAccessible>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "tests/Quorrel/viewer/visualizations/ui/VisualizationWidgetFixture.h"

namespace quorrel {
namespace {

class SunburstWidgetTest : public testing::VisualizationWidgetFixture {
 protected:
  void SetUp() override {
    openWindow("fileKind");
    controller->model()->navigation().showVisualization(VisualizationKind::sunburst);
    sunburst = controller->content()->sunburst();
    // openWindow adopts the tree without waiting for a drawing, so a first grab or click could
    // otherwise meet a view with nothing laid out.
    settle([this] { return sunburst->drawnRender() != nullptr; });
  }

  // The point at `degrees` clockwise from the right of the centre, on the ring of the files.
  QPoint onFileRing(double degrees) const {
    // Widget y grows downward, so a growing angle turns clockwise: 90 degrees gives cos 0 and sin
    // 1, a point straight below the centre.
    const auto frame = sunburst->frame();
    const double angle = degrees * std::numbers::pi / 180;
    const double radius = frame.radius * 0.75;
    return QPointF(frame.centre.x + radius * std::cos(angle), frame.centre.y + radius * std::sin(angle)).toPoint();
  }
  void click(QPoint at) {
    // Only the press is sent, with no release, and sendEvent delivers it before returning, so a
    // test can read the selection on the next line.
    QMouseEvent press(QEvent::MouseButtonPress, at, sunburst->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(sunburst, &press);
  }

  SunburstWidget* sunburst = nullptr;
};

// The video has 3 of 4 MB, which is 270 degrees, and the photo has the other 90. Going clockwise
// from 0, the angles 45, 135 and 225 fall in the video and 315 falls in the photo.
TEST_F(SunburstWidgetTest, TheLargestFileStartsAtThreeOClockAndRunsClockwise) {
  const QImage picture = sunburst->grab().toImage();
  const QColor video = picture.pixelColor(onFileRing(45));  // below right
  const QColor photo = picture.pixelColor(onFileRing(315));  // above right
  EXPECT_EQ(picture.pixelColor(onFileRing(225)), video);     // above left
  EXPECT_EQ(picture.pixelColor(onFileRing(135)), video);
  EXPECT_NE(photo, video);
  EXPECT_NE(video, sunburst->palette().color(QPalette::Base));
  click(onFileRing(315));
  EXPECT_EQ(*controller->model()->navigation().selectedNodePath, std::string(kRoot) + "/photo.jpg");
}

TEST_F(SunburstWidgetTest, TheSelectionWedgeIsDrawnOverItsSliceOnly) {
  const QImage before = sunburst->grab().toImage();
  controller->model()->navigation().selectNode(std::string(kRoot) + "/video.mp4",
                                  ViewerViewModel::SelectionHistoryPolicy::committed);
  ASSERT_EQ(sunburst->selectionHighlights().size(), 1u);
  const QImage after = sunburst->grab().toImage();
  // The wedge tints the video's ring toward cyan; the photo's stays as it was.
  const QColor tinted = after.pixelColor(onFileRing(90));
  EXPECT_GT(tinted.blue(), before.pixelColor(onFileRing(90)).blue());
  EXPECT_EQ(after.pixelColor(onFileRing(315)), before.pixelColor(onFileRing(315)));
}

TEST_F(SunburstWidgetTest, AResizeBlanksThePictureAndAnotherKindKeepsIt) {
  controller->model()->fileKinds().selectFileKindCategory(FileKindCategory::video);
  EXPECT_NE(sunburst->drawnRender(), nullptr);  // until the highlighted picture comes
  const auto shown = sunburst->drawnRender();
  // A null render also differs from the old one, so both conditions are needed to wait for the new
  // picture.
  settle([&] { return sunburst->drawnRender() != shown && sunburst->drawnRender() != nullptr; });
  EXPECT_EQ(sunburst->drawnRender()->key.highlightedCategory, FileKindCategory::video);
  EXPECT_EQ(sunburst->statusBadge()->categoryText, "Highlighting Video");
  controller->window()->resize(controller->window()->width() + 40, controller->window()->height());
  // Only Qt events run here. Calling settle would also drain the main queue and could bring in the
  // next picture before the blank state is seen.
  QApplication::processEvents();
  EXPECT_EQ(sunburst->drawnRender(), nullptr);
  settle([&] { return sunburst->drawnRender() != nullptr; });
}

// The badge is painted with the picture, yet a screen reader finds it among the view's elements.
TEST_F(SunburstWidgetTest, TheStatusBadgeIsAnElementAScreenReaderFinds) {
  controller->model()->fileKinds().selectFileKindCategory(FileKindCategory::video);
  (void)sunburst->grab();
  const auto* badge = sunburst->findChild<QWidget*>(QStringLiteral("viewer.sunburst.badge"));
  ASSERT_NE(badge, nullptr);
  // Visibility is asked relative to the sunburst, so the answer does not depend on the window
  // itself being shown.
  EXPECT_TRUE(badge->isVisibleTo(sunburst));
  EXPECT_EQ(badge->geometry().topLeft(), QPoint(10, 10));
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(sunburst);
  ASSERT_NE(view, nullptr);
  QStringList spoken;
  for (int index = 0; index < view->childCount(); ++index) {
    spoken << view->child(index)->text(QAccessible::Name);
  }
  EXPECT_TRUE(spoken.contains(QStringLiteral("Active visualization filters. Sunburst emphasis is partial; refine the "
                                             "filter for complete membership.")))
      << spoken.join(QStringLiteral(" | ")).toStdString();
  controller->model()->fileKinds().clearFileKindConstituents();
  (void)sunburst->grab();
  EXPECT_FALSE(badge->isVisibleTo(sunburst));
}

TEST_F(SunburstWidgetTest, TheLegendShowsOnlyOverAPictureOfItsMode) {
  // The value is written before the notifications go out, so a listener that reads the store finds
  // the new one. Both are posted whichever setting changed.
  const auto store = [&](auto write) {
    write();
    // The settings post to the app's centre; the window's views listen on the test's.
    notifications.post(std::string(settings_notifications::semanticColorLegendVisibilityChanged));
    notifications.post(std::string(settings_notifications::semanticColorModeChanged));
    queue.drain();
  };
  store([&] { SettingsStore::setSemanticColorLegendVisible(true, *settings); });
  EXPECT_NE(sunburst->legend(), nullptr);
  store([&] { SettingsStore::setSemanticColorMode(SemanticColorMode::growthDelta, *settings); });
  EXPECT_EQ(sunburst->viewState().semanticColorMode(), SemanticColorMode::fileKind);  // not the sunburst's
  EXPECT_NE(sunburst->legend(), nullptr);
  store([&] { SettingsStore::setSemanticColorMode(SemanticColorMode::topFolder, *settings); });
  EXPECT_EQ(sunburst->legend(), nullptr);  // the picture drawn is of another mode
  settle([&] { return sunburst->legend() != nullptr; });
  EXPECT_EQ(sunburst->drawnRender()->key.semanticColorMode, SemanticColorMode::topFolder);
}

}  // namespace
}  // namespace quorrel
