/*
 * Tests the colour legend panel on three counts: the rows and controls it builds from its inputs
 * and the callbacks they reach, whether the fullest legends fit without scrolling, and whether its
 * pixels follow the palette and the device pixel ratio. The tests start from panelInputs and add
 * entries, a horizon date or both. Fit and colours are judged from pictures taken of the widget,
 * so a panel is polished and sized before it is drawn.
 */
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSlider>
#include <QToolButton>

#include "Quorrel/layout/SemanticColorPolicy.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using PanelContent = SemanticColorLegendContent;
constexpr double kPanelDay = 86'400;

// A fixed date keeps ages independent of the day on which the tests run.
Timestamp panelReference() { return Timestamp(std::chrono::seconds(1'800'000'000)); }
Timestamp panelDaysBefore(Timestamp date, double days) {
  // The days go through a floating-point duration because they may be fractional; the cast then
  // cuts the result to the clock's own resolution.
  return date - std::chrono::duration_cast<Timestamp::duration>(std::chrono::duration<double>(days * kPanelDay));
}

PanelContent::Inputs panelInputs(SemanticColorMode mode) {
  PanelContent::Inputs inputs;
  inputs.mode = mode;
  inputs.availableModes = {kTreemapSemanticColorModes.begin(), kTreemapSemanticColorModes.end()};
  inputs.visualizationName = "Treemap";
  inputs.ageHorizonReferenceDate = panelReference();
  return inputs;
}

TEST(SemanticColorLegendViewTest, BuildsTheRowsAndReportsChoicesThroughItsCallbacks) {
  ensureOffscreenApplication();
  PanelContent::Inputs inputs = panelInputs(SemanticColorMode::modifiedAge);
  inputs.entries = SemanticColorPolicy::legendDescriptors(SemanticColorMode::modifiedAge, ColorTheme::casino, {});
  inputs.ageHorizonDate = panelDaysBefore(panelReference(), 1000);
  std::optional<SemanticColorMode> chosen;
  bool hidden = false;
  std::optional<Timestamp> horizon;
  // The callbacks capture locals by reference, so those are declared before the view, which is
  // then destroyed first.
  SemanticColorLegendView view(inputs, {[&](SemanticColorMode mode) { chosen = mode; }, [&] { hidden = true; },
                                        [&](Timestamp date) { horizon = date; }});
  EXPECT_EQ(view.findChildren<QWidget*>("legendRow").size(), inputs.entries.size());
  EXPECT_EQ(view.findChildren<QFrame*>("legendDivider").size(), 2u);
  EXPECT_EQ(view.accessibleName(), "Treemap color legend");

  auto* menuButton = view.findChild<QToolButton*>("legendModeMenu");
  ASSERT_NE(menuButton, nullptr);
  EXPECT_EQ(menuButton->text(), "Color: Modified Age");
  menuButton->menu()->actions().at(1)->trigger();
  EXPECT_EQ(chosen, SemanticColorMode::topFolder);
  view.findChild<QToolButton*>("legendHide")->click();
  EXPECT_TRUE(hidden);

  auto* slider = view.findChild<QSlider*>("legendHorizonSlider");
  ASSERT_NE(slider, nullptr);
  // Moving the slider to its last step reports a horizon 7,300 days before the reference, although
  // the panel started at 1,000 days.
  slider->setValue(SemanticColorLegendView::kSliderSteps);
  ASSERT_TRUE(horizon);
  EXPECT_NEAR(std::chrono::duration<double>(panelReference() - *horizon).count() / kPanelDay, 7300, 1e-6);

  const SemanticColorLegendView plain(panelInputs(SemanticColorMode::modifiedAge), {});
  EXPECT_EQ(plain.findChildren<QFrame*>("legendDivider").size(), 1u);  // no horizon date: one divider
  EXPECT_EQ(plain.findChild<QSlider*>("legendHorizonSlider"), nullptr);
  EXPECT_TRUE(plain.findChildren<QWidget*>("legendRow").isEmpty());
}

// The columns of a picture that hold ink: pixels far in grey from the background.
std::vector<bool> inkColumns(const QImage& picture, const QColor& background) {
  std::vector<bool> ink(static_cast<std::size_t>(picture.width()), false);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      // Mostly transparent pixels do not count, and a grey distance above 60 leaves out the faint
      // edges of antialiased glyphs.
      if (qAlpha(pixel) > 128 && std::abs(qGray(pixel) - qGray(background.rgb())) > 60) {
        ink[static_cast<std::size_t>(x)] = true;
      }
    }
  }
  return ink;
}

// The blank columns between the last run of ink (the menu arrow) and the ink before it.
int gapBeforeLastInk(const std::vector<bool>& ink) {
  // Walks from the right in three steps: over the blank margin, over the last run of ink, then
  // over the gap it counts. For ink in columns 2, 3 and 8 of 10, it skips 9, passes 8, counts 7
  // down to 4 and returns 4.
  int x = static_cast<int>(ink.size()) - 1;
  while (x >= 0 && !ink[static_cast<std::size_t>(x)]) --x;
  while (x >= 0 && ink[static_cast<std::size_t>(x)]) --x;
  int gap = 0;
  while (x >= 0 && !ink[static_cast<std::size_t>(x)]) --x, ++gap;
  // Running off the left end means there was no ink before the last run, so no gap exists; -1 also
  // fails the caller's minimum of 3.
  return x >= 0 ? gap : -1;
}

// The fullest legends of each kind show every row at the panel's own size, and the menu's arrow
// keeps clear of the mode's name.
TEST(SemanticColorLegendViewTest, ShowsEveryRowOfTheFullestLegendsWithoutScrolling) {
  ensureOffscreenApplication();
  std::vector<PanelContent::Inputs> cases;
  for (const SemanticColorMode mode : {SemanticColorMode::fileKind, SemanticColorMode::modifiedAge,
                                       SemanticColorMode::growthDelta, SemanticColorMode::hierarchyDepth}) {
    PanelContent::Inputs inputs = panelInputs(mode);
    inputs.entries = SemanticColorPolicy::legendDescriptors(mode, ColorTheme::classic, {});
    inputs.ageHorizonDate = panelDaysBefore(panelReference(), 400);
    cases.push_back(inputs);
  }
  PanelContent::Inputs folders = panelInputs(SemanticColorMode::topFolder);
  for (int slot = 0; slot < 12; ++slot) {
    // Names long enough to wrap onto a second line.
    const std::string name = "Application Support and Caches of Old Projects " + std::to_string(slot);
    folders.entries.push_back(SemanticColorPolicy::topFolderDescriptor(name, ColorTheme::classic));
  }
  // Twelve folders and this last entry make 13 rows, the case with the longest names.
  folders.entries.push_back(SemanticColorPolicy::unknownDescriptor("folder", ColorTheme::classic));
  cases.push_back(folders);

  for (const PanelContent::Inputs& inputs : cases) {
    const std::string mode(rawValue(inputs.mode));
    SemanticColorLegendView view(inputs, {});
    // Polishing applies the style first, so that the size hint is measured with the fonts and
    // margins the panel is drawn with.
    view.ensurePolished();
    view.resize(view.sizeHint());
    const QImage picture = view.grab().toImage();  // lays the panel out
    auto* scroll = view.findChild<QScrollArea*>("legendRows");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << mode;
    const QList<QWidget*> rows = view.findChildren<QWidget*>("legendRow");
    ASSERT_EQ(rows.size(), inputs.entries.size()) << mode;
    for (const QWidget* row : rows) {
      // Maps the row into the viewport's coordinates, where a row cut off at an edge would reach
      // beyond the viewport's rectangle.
      const QRect shown = QRect(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
      EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << mode << ": " << row->accessibleName().toStdString();
    }
    auto* menuButton = view.findChild<QToolButton*>("legendModeMenu");
    EXPECT_GE(gapBeforeLastInk(inkColumns(menuButton->grab().toImage(), view.palette().color(QPalette::Window))), 3)
        << mode;
  }
}

// The dark variant replaces the window and window text colours and leaves the other roles at the
// style's standard.
QPalette panelPalette(bool dark) {
  QPalette palette = QApplication::style()->standardPalette();
  if (dark) {
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
  }
  return palette;
}

// The tolerance holds for each channel on its own: with 12, an expected red of 100 accepts 88 to
// 112.
bool legendPixelNear(QRgb pixel, const QColor& expected, int tolerance) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The application's palette for as long as it lives: the desktop's appearance, which reaches a
// widget with a style sheet through the application rather than its parent.
class AppPaletteForPanel {
 public:
  // The old palette is saved before the new one is set, and the destructor puts it back even when
  // a test ends early.
  explicit AppPaletteForPanel(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~AppPaletteForPanel() { QApplication::setPalette(saved_); }
  // A copy would restore the palette a second time, so copying is ruled out.
  AppPaletteForPanel(const AppPaletteForPanel&) = delete;
  AppPaletteForPanel& operator=(const AppPaletteForPanel&) = delete;

 private:
  QPalette saved_;
};

// The panel follows the desktop's appearance and draws at the device's pixel ratio.
TEST(SemanticColorLegendViewTest, DrawsInTheDesktopsAppearanceAtAnyDevicePixelRatio) {
  ensureOffscreenApplication();
  PanelContent::Inputs inputs = panelInputs(SemanticColorMode::fileKind);
  inputs.entries = SemanticColorPolicy::legendDescriptors(SemanticColorMode::fileKind, ColorTheme::classic, {});
  // The expected swatch colour comes from the content's first row, not from a fixed value, so it
  // follows the theme.
  const PanelContent::Row first = PanelContent(inputs).rows().front();
  const QColor swatch = QColor::fromRgbF(static_cast<float>(first.red), static_cast<float>(first.green),
                                         static_cast<float>(first.blue));
  for (const bool dark : {false, true}) {
    for (const double scale : {1.0, 2.0}) {
      const std::string what = std::string(dark ? "dark" : "light") + " at " + std::to_string(scale);
      // Declared before the view, so the palette is in force when the view is built and is
      // restored only after the view is gone.
      const AppPaletteForPanel appearance(panelPalette(dark));
      SemanticColorLegendView view(inputs, {});
      view.ensurePolished();
      view.resize(view.sizeHint());
      view.show();  // offscreen
      QCoreApplication::processEvents();
      // The shadow falls outside the panel, and QWidget::render draws nothing through it.
      view.setGraphicsEffect(nullptr);
      // The image has scale times the panel's size in device pixels, and its pixel ratio lets
      // render work in the panel's own coordinates.
      QImage picture(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
      picture.setDevicePixelRatio(scale);
      picture.fill(Qt::transparent);
      view.render(&picture);
      const QWidget* row = view.findChildren<QWidget*>("legendRow").front();
      // This is the row's left edge at half its height; the swatch begins there, so 4.5 further
      // right is its middle.
      const QPoint rowCentre = row->mapTo(&view, QPoint(0, row->height() / 2));
      // Turns a panel position into an image pixel: at scale 2, a position 4.5 across becomes
      // pixel 9.
      const auto device = [scale](QPointF point) { return (point * scale).toPoint(); };
      // The swatch's middle, then plain background right of the label.
      EXPECT_TRUE(legendPixelNear(picture.pixel(device(QPointF(rowCentre) + QPointF(4.5, 0))), swatch, 12)) << what;
      EXPECT_TRUE(legendPixelNear(picture.pixel(device(QPointF(view.width() - 20, rowCentre.y()))),
                          panelPalette(dark).color(QPalette::Window), 6))
          << what;
    }
  }
}

}  // namespace
}  // namespace quorrel
