#pragma once

#include <cstdint>

#include <QRgb>
#include <QImage>
#include <QRectF>

namespace quorrel {

// Paints axis-aligned rectangles straight into a premultiplied 32-bit picture, source over, each
// edge pixel covered by the exact fraction of its area the rectangle covers: the antialiased
// rectangle fill of QPainter, within a step of 255 per component. A layout picture paints
// hundreds of thousands of such rectangles, most of them a few pixels, where the painter's
// per-call work (and its hand-off of tall fills to a thread pool) costs far more than the pixels.
// It writes the same memory a painter open on the picture writes, so the two may take turns.
class RectFiller {
 public:
  // Rectangles are given in points and drawn at `scale` pixels per point, origin top left.
  RectFiller(QImage& image, double scale);

  // Colours are 8-bit ARGB, not premultiplied.
  void fill(const QRectF& rect, QRgb color);
  // An outline of `width` centred on the rectangle's edge, as the four filled strips it covers;
  // they do not overlap, so a translucent outline has one alpha everywhere.
  void outline(const QRectF& rect, QRgb color, double width);

 private:
  // Premultiplied pixel rows and the picture's size, or no rows when the picture cannot take
  // them (not premultiplied 32-bit).
  std::uint8_t* bits_ = nullptr;
  std::int64_t bytesPerLine_ = 0;
  double width_ = 0;
  double height_ = 0;
  double scale_ = 1;
};

}  // namespace quorrel
