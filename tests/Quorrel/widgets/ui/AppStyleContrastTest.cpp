#include "Quorrel/widgets/ui/AppStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>

#include "Quorrel/widgets/ColorContrast.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tools/widget-appearance/DarkWidgetPalette.h"

namespace quorrel {
namespace {

using SRGBComponents = ColorContrast::SRGBComponents;

SRGBComponents componentsOf(QRgb pixel) { return {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0}; }

// The most frequent colour within `area` of `picture`: what lies behind its text.
QRgb backgroundOf(const QImage& picture, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      ++counts[picture.pixel(x, y) | 0xff000000];
    }
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      background = colour;
      most = count;
    }
  }
  return background;
}

// The best contrast any pixel of `area` makes against its background: for text its stems, for a
// control its edge.
double bestContrast(const QImage& picture, const QRect& area) {
  const SRGBComponents background = componentsOf(backgroundOf(picture, area));
  double best = 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      best = std::max(best, ColorContrast::ratio(componentsOf(picture.pixel(x, y)), background));
    }
  }
  return best;
}

// How far the fill of `area` stands out from the window around it.
double fillContrast(const QImage& picture, const QRect& area, const QPalette& palette) {
  return ColorContrast::ratio(componentsOf(backgroundOf(picture, area)),
                              componentsOf(palette.color(QPalette::Window).rgb()));
}

QRect areaIn(const QWidget& widget, const QWidget& window) {
  return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()).adjusted(1, 1, -1, -1);
}

// A few of the app's controls drawn by its style in the light and the dark palette: what a user
// must read reads at 4.5:1 (WCAG AA); a check box's box, the chosen segment of a segmented control
// and the accent button stand out from the window at 3:1.
TEST(AppStyleContrast, TextAndControlsReadInBothPalettes) {
  ensureOffscreenApplication();
  AppStyle::install();
  const QPalette light = QApplication::palette();
  for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", darkWidgetPalette()}}) {
    QApplication::setPalette(palette);
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    auto* segment = new QToolButton(&window);
    segment->setText(QStringLiteral("Details List"));
    segment->setCheckable(true);
    segment->setChecked(true);
    AppStyle::markSegment(*segment);
    auto* accent = new QPushButton(QStringLiteral("Choose a Folder\u2026"), &window);
    AppStyle::markAccent(*accent);
    auto* box = new QCheckBox(QStringLiteral("Open each volume in its own window"), &window);
    auto* caption = new QLabel(QStringLiteral("Selecting a volume switches the one viewer window"), &window);
    QPalette captionColours = caption->palette();
    captionColours.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(captionColours));
    caption->setPalette(captionColours);
    for (QWidget* widget : std::initializer_list<QWidget*>{segment, accent, box, caption}) {
      column->addWidget(widget);
    }
    window.resize(420, 200);
    window.show();
    const QImage picture = window.grab().toImage();

    EXPECT_GE(bestContrast(picture, areaIn(*segment, window)), 4.5) << name << ": the chosen segment";
    EXPECT_GE(fillContrast(picture, areaIn(*segment, window), palette), 3) << name << ": the chosen segment";
    EXPECT_GE(bestContrast(picture, areaIn(*accent, window)), 4.5) << name << ": the accent button";
    EXPECT_GE(fillContrast(picture, areaIn(*accent, window), palette), 3) << name << ": the accent button";
    EXPECT_GE(bestContrast(picture, areaIn(*caption, window)), 4.5) << name << ": secondary text";
    QStyleOptionButton option;
    option.initFrom(box);
    QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    indicator.translate(box->mapTo(&window, QPoint(0, 0)));
    EXPECT_GE(bestContrast(picture, indicator.adjusted(-2, -2, 2, 2)), 3) << name << ": an unchecked box";
  }
}

// A colour fixed for one palette (a file kind's, say) used as text in both: it keeps its hue and
// moves only as far as it must to read, and a colour that reads already stays as it is.
TEST(AppStyleContrast, AColourIsMadeReadableOnEitherBackground) {
  const QColor darkPurple = QColor::fromRgbF(0.30F, 0.18F, 0.42F);
  const QColor darkBase = QColor::fromRgbF(0.12F, 0.12F, 0.13F);
  const QColor white = Qt::white;
  const auto contrast = [](const QColor& a, const QColor& b) {
    return ColorContrast::ratio({a.redF(), a.greenF(), a.blueF()}, {b.redF(), b.greenF(), b.blueF()});
  };
  for (const auto& [background, name] : {std::pair{darkBase, "dark"}, std::pair{white, "light"}}) {
    for (const double wanted : {3.0, 4.5}) {
      const QColor adjusted = AppStyle::readableOn(darkPurple, background, wanted);
      EXPECT_GE(contrast(adjusted, background), wanted) << name;
      EXPECT_NEAR(adjusted.hslHueF(), darkPurple.hslHueF(), 0.02) << name;
    }
  }
  EXPECT_EQ(AppStyle::readableOn(darkPurple, white).rgb(), darkPurple.rgb()) << "reads already";
}

// Turning the wheel over a field of a scrolling panel scrolls the panel, also when the window gave
// the field the focus on opening; once the user chose the field, the wheel is the field's.
TEST(AppStyleWheel, AFieldOfAScrollingPanelTakesTheWheelOnlyWithTheFocus) {
  ensureOffscreenApplication();
  AppStyle::install();
  QScrollArea panel;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* kind = new QComboBox(content);
  kind->addItems({QStringLiteral("Files"), QStringLiteral("Folders"), QStringLiteral("Symlinks")});
  column->addWidget(kind);
  column->addSpacing(2000);
  panel.setWidget(content);
  panel.resize(300, 200);
  panel.show();
  QApplication::processEvents();
  const auto turn = [&] {
    const QPointF at(kind->width() / 2.0, kind->height() / 2.0);
    QWheelEvent wheel(at, kind->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(kind, &wheel);
  };
  kind->setFocus(Qt::ActiveWindowFocusReason);
  turn();
  EXPECT_EQ(kind->currentIndex(), 0) << "the field stays as it was";
  EXPECT_GT(panel.verticalScrollBar()->value(), 0) << "the panel scrolled";
  panel.verticalScrollBar()->setValue(0);
  kind->clearFocus();
  kind->setFocus(Qt::TabFocusReason);
  turn();
  EXPECT_EQ(kind->currentIndex(), 1) << "a focused field takes the wheel";
}

}  // namespace
}  // namespace quorrel
