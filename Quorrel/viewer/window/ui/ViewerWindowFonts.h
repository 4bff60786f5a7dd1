#pragma once

#include <QFont>

namespace quorrel {

// The smaller text sizes of the viewer window's small controls, relative to the desktop's body
// font: a callout for a toast's or a popover's sentence, a caption for a chip's label.
struct ViewerWindowFonts {
  static QFont callout(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 12.0 / 13.0);
    return font;
  }
  static QFont caption(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
  }
};

}  // namespace quorrel
