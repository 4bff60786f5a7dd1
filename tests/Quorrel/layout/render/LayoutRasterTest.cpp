#include "Quorrel/layout/render/LayoutRaster.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <QThread>
#include <QThreadPool>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(LayoutRasterTest, PaintingOnAQtPoolThreadWaitsForItAndPassesFailuresOn) {
  ensureOffscreenApplication();
  std::thread::id outer;
  std::thread::id inner;
  LayoutRaster::paintOnQtPoolThread([&] {
    outer = std::this_thread::get_id();
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(QThread::currentThread()));
    // Already on a pool thread: runs at once rather than waiting for a free one, which a full pool
    // would never have.
    LayoutRaster::paintOnQtPoolThread([&] { inner = std::this_thread::get_id(); });
  });
  EXPECT_NE(outer, std::this_thread::get_id());
  EXPECT_EQ(inner, outer);
  EXPECT_THROW(LayoutRaster::paintOnQtPoolThread([] { throw std::runtime_error("painting failed"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace quorrel
