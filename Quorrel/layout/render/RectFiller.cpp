#include "Quorrel/layout/render/RectFiller.h"

#include <algorithm>
#include <cmath>

namespace quorrel {

namespace {

// Each 8-bit component of a pixel times `alpha` / 255, rounded; two components at a time.
std::uint32_t scaledPixel(std::uint32_t pixel, std::uint32_t alpha) {
  std::uint32_t redBlue = (pixel & 0x00FF00FF) * alpha + 0x00800080;
  redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  std::uint32_t alphaGreen = ((pixel >> 8) & 0x00FF00FF) * alpha + 0x00800080;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FF)) & 0xFF00FF00;
  return redBlue | alphaGreen;
}

// A premultiplied source over a premultiplied destination.
std::uint32_t sourceOver(std::uint32_t source, std::uint32_t destination) {
  return source + scaledPixel(destination, 255 - (source >> 24));
}

// One axis of a rectangle in pixels: the pixels it touches, [first, last), and how much of the
// first and of the last it covers (0 to 1; the same figure when they are one pixel).
struct Span {
  std::int64_t first = 0;
  std::int64_t last = 0;
  double firstCover = 1;
  double lastCover = 1;

  bool empty() const { return last <= first; }

  double cover(std::int64_t pixel) const {
    if (pixel == first) {
      return firstCover;
    }
    return pixel == last - 1 ? lastCover : 1.0;
  }
};

// The pixels from `from` to `to` (pixel units) inside [0, limit).
Span spanOf(double from, double to, double limit) {
  from = std::max(from, 0.0);
  to = std::min(to, limit);
  if (!(to > from)) {
    return {};
  }
  Span span;
  span.first = static_cast<std::int64_t>(std::floor(from));
  span.last = static_cast<std::int64_t>(std::ceil(to));
  if (span.last - span.first == 1) {
    span.firstCover = span.lastCover = to - from;
    return span;
  }
  span.firstCover = static_cast<double>(span.first + 1) - from;
  span.lastCover = to - static_cast<double>(span.last - 1);
  return span;
}

// The source as it lands on a pixel it covers `cover` of (0 to 1).
std::uint32_t coveredPixel(std::uint32_t source, double cover) {
  const auto alpha = static_cast<std::uint32_t>(std::clamp(cover, 0.0, 1.0) * 255 + 0.5);
  return alpha == 255 ? source : scaledPixel(source, alpha);
}

void paintPixel(std::uint32_t& pixel, std::uint32_t covered) {
  if (covered == 0) {
    return;
  }
  pixel = (covered >> 24) == 255 ? covered : sourceOver(covered, pixel);
}

// What one row of a fill puts on its first, middle and last pixels.
struct RowPixels {
  std::uint32_t first = 0;
  std::uint32_t middle = 0;
  std::uint32_t last = 0;

  RowPixels(std::uint32_t source, const Span& columns, double rowCover)
      : first(coveredPixel(source, rowCover * columns.firstCover)),
        middle(coveredPixel(source, rowCover)),
        last(coveredPixel(source, rowCover * columns.lastCover)) {}

  void paint(std::uint32_t* line, const Span& columns) const {
    paintPixel(line[columns.first], first);
    if (columns.last - columns.first == 1) {
      return;
    }
    std::uint32_t* const end = line + columns.last - 1;
    if ((middle >> 24) == 255) {
      std::fill(line + columns.first + 1, end, middle);
    } else if (middle != 0) {
      for (std::uint32_t* pixel = line + columns.first + 1; pixel < end; ++pixel) {
        *pixel = sourceOver(middle, *pixel);
      }
    }
    paintPixel(*end, last);
  }
};

}  // namespace

RectFiller::RectFiller(QImage& image, double scale)
    : width_(image.width()), height_(image.height()), scale_(scale) {
  if (image.format() == QImage::Format_ARGB32_Premultiplied && !image.isNull()) {
    bits_ = image.bits();
    bytesPerLine_ = image.bytesPerLine();
  }
}

void RectFiller::fill(const QRectF& rect, QRgb color) {
  if (bits_ == nullptr || !(scale_ > 0)) {
    return;
  }
  const Span rows = spanOf(rect.top() * scale_, rect.bottom() * scale_, height_);
  const Span columns = spanOf(rect.left() * scale_, rect.right() * scale_, width_);
  if (rows.empty() || columns.empty()) {
    return;  // outside the picture, empty, or not a number
  }
  const std::uint32_t source = qPremultiply(color);
  if (source == 0) {
    return;
  }
  // Every row between the first and the last is covered whole, and paints alike.
  const RowPixels whole(source, columns, 1.0);
  for (std::int64_t row = rows.first; row < rows.last; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(bits_ + row * bytesPerLine_);
    if (row == rows.first || row == rows.last - 1) {
      RowPixels(source, columns, rows.cover(row)).paint(line, columns);
    } else {
      whole.paint(line, columns);
    }
  }
}

void RectFiller::outline(const QRectF& rect, QRgb color, double width) {
  const double half = width / 2;
  const QRectF outer = rect.adjusted(-half, -half, half, half);
  if (rect.width() <= width || rect.height() <= width) {
    fill(outer, color);  // the strips would meet: the stroke covers the whole box
    return;
  }
  fill(QRectF(outer.left(), outer.top(), outer.width(), width), color);
  fill(QRectF(outer.left(), outer.bottom() - width, outer.width(), width), color);
  const QRectF left(outer.left(), outer.top() + width, width, outer.height() - 2 * width);
  fill(left, color);
  fill(left.translated(outer.width() - width, 0), color);
}

}  // namespace quorrel
