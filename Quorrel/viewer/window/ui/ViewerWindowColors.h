#pragma once

#include <QColor>
#include <QPalette>

namespace quorrel {

// The few colours the viewer window's small controls share, for the light and the dark palette
// alike: dark means a window colour of less than half lightness.
struct ViewerWindowColors {
  static bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

  // A translucent fill in the window colour, as behind a toast or a chip.
  static QColor material(const QPalette& palette) {
    QColor fill = palette.color(QPalette::Window);
    fill.setAlphaF(0.94F);
    return fill;
  }

  // The text colour at `opacity`: secondary text is at 0.55, the faintest outline at 0.18.
  static QColor foreground(const QPalette& palette, float opacity) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
  }
  static QColor secondaryForeground(const QPalette& palette) { return foreground(palette, 0.55F); }
  static QColor faintForeground(const QPalette& palette) { return foreground(palette, 0.18F); }

  static QColor red(bool dark) { return dark ? QColor(255, 105, 97) : QColor(215, 0, 21); }
  static QColor green(bool dark) { return dark ? QColor(48, 209, 88) : QColor(36, 138, 61); }
  static QColor orange(bool dark) { return dark ? QColor(255, 179, 64) : QColor(201, 52, 0); }
};

}  // namespace quorrel
