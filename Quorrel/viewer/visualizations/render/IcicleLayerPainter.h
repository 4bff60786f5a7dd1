#pragma once

#include <QPainter>
#include <QSizeF>

#include <vector>

#include "Quorrel/layout/render/IcicleRender.h"

namespace quorrel {

// The icicle's layers: the render's picture, then the selected boxes tinted and outlined inside.
struct IcicleLayerPainter {
  static void paint(QPainter& painter, QSizeF size, const IcicleRender* shown, const std::vector<LayoutRect>& selection);
};

}  // namespace quorrel
