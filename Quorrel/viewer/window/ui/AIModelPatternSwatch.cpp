/*
 * Paints a rounded tile in layers: a faint fill, diagonal stripes clipped to it, then a thin
 * outline. The stripe positions come from a separate function that depends only on the size.
 */
#include "Quorrel/viewer/window/ui/AIModelPatternSwatch.h"

#include <QPainter>
#include <QPainterPath>

#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {

AIModelPatternSwatch::AIModelPatternSwatch(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<double> AIModelPatternSwatch::stripeStarts(double width, double height) {
  std::vector<double> starts;
  // Starting at -height lets the slanted lines reach the left part of the tile. For 34 by 18 the
  // starts are -18, -11, -4, 3, 10, 17, 24 and 31.
  for (double x = -height; x <= width; x += stripeSpacing) {
    starts.push_back(x);
  }
  return starts;
}

void AIModelPatternSwatch::paintEvent(QPaintEvent*) {
  const double w = width();
  const double h = height();
  if (w <= 0 || h <= 0) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0, 0, w, h), 4, 4);
  painter.fillPath(tile, ViewerWindowColors::foreground(palette(), 0.55F * 0.22F));

  painter.save();
  // Stripes run past both sides, so the clip trims them to the rounded shape; restoring afterwards
  // keeps it off the outline.
  painter.setClipPath(tile);
  QPainterPath stripes;
  for (const double x : stripeStarts(w, h)) {
    // Each stripe climbs at 45 degrees from the bottom edge: the one at -18 ends at the top-left
    // corner.
    stripes.moveTo(x, h);
    stripes.lineTo(x + h, 0);
  }
  painter.strokePath(stripes, QPen(ViewerWindowColors::foreground(palette(), 0.62F), 1));
  painter.restore();

  // The outline sits half inside the tile so its thin stroke is not cut at the edge.
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.25, 0.25, w - 0.5, h - 0.5), 4, 4);
  painter.strokePath(outline, QPen(ViewerWindowColors::foreground(palette(), 0.24F), 0.5));
}

}  // namespace quorrel
