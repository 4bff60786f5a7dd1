/*
 * Holds the raster groundwork: point lengths become pixel counts, images are allocated within
 * fixed limits, colours become `QColor`, and paint work can be run on a Qt pool thread while the
 * caller waits.
 */
#include "Quorrel/layout/render/LayoutRaster.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <limits>

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>

#include "platform/memory/HugePages.h"

namespace quorrel {

namespace {

constexpr std::int64_t kLargestPixelSide = 32767;
constexpr std::int64_t kLargestPixelCount = std::int64_t{1} << 28;

}  // namespace

std::int64_t LayoutRaster::pixelLength(double points, double scale) noexcept {
  const double pixels = std::round(points * scale);
  // Not-a-number, infinite, negative and tiny lengths all become 1; 100.3 points at scale 2 give
  // 201.
  if (!std::isfinite(pixels) || pixels < 1) {
    return 1;
  }
  // The bound lies below 2^63, so the cast stays in range.
  return pixels >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(pixels);
}

QImage LayoutRaster::transparentImage(std::int64_t width, std::int64_t height) {
  // The sides are tested first, which keeps the product from overflowing. 20000 by 20000 passes
  // the side limit but is refused for its 400 million pixels.
  if (width > kLargestPixelSide || height > kLargestPixelSide || width * height > kLargestPixelCount) {
    return {};
  }
  QImage pixels(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  if (pixels.isNull()) {
    return pixels;
  }
  pixels.setColorSpace(QColorSpace(QColorSpace::SRgb));
  // Tens of megabytes written at once: fresh pages fault in 2 MiB at a time where the system
  // allows.
  adviseHugePages(pixels.bits(), static_cast<std::size_t>(pixels.sizeInBytes()));
  // A new `QImage` has uninitialised pixels, so they must be cleared.
  pixels.fill(Qt::transparent);
  return pixels;
}

void LayoutRaster::paintOnQtPoolThread(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  // Already on a pool thread, the work runs in place: waiting there for another pool thread could
  // deadlock once all are waiting.
  if (pool == nullptr || pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  std::promise<void> painted;
  std::future<void> done = painted.get_future();
  pool->start([&paint, &painted] {
    try {
      paint();
      painted.set_value();
    } catch (...) {
      painted.set_exception(std::current_exception());
    }
  });
  // Blocks until the task has finished with the locals it borrows by reference, and rethrows what
  // `paint` threw.
  done.get();
}

QColor LayoutRaster::rgba(double red, double green, double blue, double alpha) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                          static_cast<float>(alpha));
}

QColor LayoutRaster::srgb(const OKLCh& colour, double alpha) {
  const SRGBComponents rgb = colour.sRGBComponents();
  return rgba(rgb[0], rgb[1], rgb[2], alpha);
}

}  // namespace quorrel
