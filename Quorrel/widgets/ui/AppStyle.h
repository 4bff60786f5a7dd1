#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

#include "Quorrel/widgets/ColorContrast.h"

class QAbstractButton;
class QApplication;

namespace quorrel {

// The desktop's own widget style with the few things the app needs to read in every palette:
// the chosen segment of a segmented control and an accent button are filled with the accent
// colour, its text at least 4.5:1 against it; a tool button with a menu is wide enough for its
// text and its menu arrow; and where the style is Qt's own Fusion, which outlines the box of a check
// box or radio button in a shade of the window itself (faint on a light window, all but invisible
// on a dark one), that box gets an outline at 3:1 against the window. A field (a combo box, spin
// box or slider) inside a scrolling panel takes the mouse wheel only once the user gave it the
// focus (a click, Tab): until then the wheel scrolls the panel, so scrolling past a field never
// changes it. Everything else is
// the base style's.
class AppStyle final : public QProxyStyle {
 public:
  // Around `base`, which it owns.
  explicit AppStyle(QStyle* base);

  // Installs the style on the application, around `base` (owned from then on), or without one
  // around a new copy of the style the application had. Resets the palette to the style's, as any
  // change of style does.
  static void install(QStyle* base = nullptr);

  // Marks `button` as one segment of a segmented control: checked, it shows as the chosen one.
  static void markSegment(QAbstractButton& button);
  // Marks `button` as the window's accent button, always filled with the accent.
  static void markAccent(QAbstractButton& button);

  // The palette's highlight, darkened (or lightened, under dark highlighted text) until the
  // highlighted text reads at 4.5:1 on it.
  static QColor accent(const QPalette& palette);
  static QColor accentText(const QPalette& palette);
  // `colour` made darker (or lighter, on a dark `background`), its hue kept, until it reads at
  // `ratio` against `background`: a colour fixed for one palette, used as text in both.
  static QColor readableOn(const QColor& colour, const QColor& background,
                           double ratio = ColorContrast::kMinimumTextRatio);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  // A tool button whose menu opens on a press gets room for its menu arrow, which the base style
  // would otherwise draw over the end of its text.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool outlinesIndicators() const;
};

}  // namespace quorrel
