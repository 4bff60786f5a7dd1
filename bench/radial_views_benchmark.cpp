// What the sunburst and icicle views cost once their layouts are ready, at a large window:
//   radial_views_benchmark TREE
// TREE is scanned into an index, and its sunburst and icicle are laid out and rasterised once at
// 1200 x 900 points, scale 2, six levels deep, as the viewer's jobs do (not timed). Timed, offscreen
// into a 2400 x 1800 image (median and worst of 50):
// - a sunburst paint from its render with the largest folder selected and a search that
//   emphasises every slice (so 5,000 outlines), the marks as the view keeps them between paints
//   (goal: at most 8 ms); working the marks out and drawing them again after the selection or
//   search changed is reported beside it (`sunburst_marks_ms`, median of 5);
// - an icicle paint with the largest folder selected (goal: at most 8 ms);
// - one hit test in either (mean of 200,000 points; goal: at most 0.1 ms).
// Prints one JSON line.

#include <sys/stat.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Quorrel/layout/render/IcicleRender.h"
#include "Quorrel/layout/render/SunburstRender.h"
#include "Quorrel/viewer/visualizations/IcicleInteraction.h"
#include "Quorrel/viewer/visualizations/SunburstHighlights.h"
#include "Quorrel/viewer/visualizations/SunburstInteraction.h"
#include "Quorrel/viewer/visualizations/render/IcicleLayerPainter.h"
#include "Quorrel/viewer/visualizations/render/SunburstLayerPainter.h"
#include "bench/ScannedTree.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double kRadialWidth = 1200;
constexpr double kRadialHeight = 900;
constexpr double kRadialScale = 2;
constexpr std::int64_t kRadialDepth = 6;

struct RadialTimes {
  double median = 0;
  double worst = 0;
};

RadialTimes timeRadial(const std::function<void()>& work, int runs) {
  work();  // caches warm
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(times);
  return {times[times.size() / 2], times.back()};
}

// Microseconds per call of `hit` over random points of the view.
double hitTestMicroseconds(const std::function<bool(LayoutPoint)>& hit, std::size_t& found) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, kRadialWidth);
  std::uniform_real_distribution<double> y(0, kRadialHeight);
  constexpr int kHitTests = 200'000;
  std::vector<LayoutPoint> points(kHitTests);
  std::ranges::generate(points, [&] { return LayoutPoint{x(random), y(random)}; });
  const auto start = std::chrono::steady_clock::now();
  for (const LayoutPoint point : points) {
    found += hit(point) ? 1 : 0;
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kHitTests;
}

// The path of the largest child of the zoomed folder, as the selection.
template <class Item>
std::string largestChild(std::span<const Item> items, const std::function<double(const Item&)>& size,
                         const std::function<std::int64_t(const Item&)>& depth) {
  const Item* best = nullptr;
  for (const Item& item : items) {
    if (depth(item) == 1 && (best == nullptr || size(item) > size(*best))) {
      best = &item;
    }
  }
  return best != nullptr ? best->id : std::string();
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "radial_views_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  const LayoutRect rect{0, 0, kRadialWidth, kRadialHeight};
  const auto pixels = [](double points) { return static_cast<std::int64_t>(points * kRadialScale); };
  SunburstLayoutKey sunburstKey;
  sunburstKey.rootPath = root;
  sunburstKey.zoomedPath = root;
  sunburstKey.pixelWidth = pixels(kRadialWidth);
  sunburstKey.pixelHeight = pixels(kRadialHeight);
  const SunburstRender sunburst =
      SunburstRender::render(sunburstKey, tree, root, kRadialDepth, std::nullopt, rect, kRadialScale);
  IcicleLayoutKey icicleKey{root, root, 0, pixels(kRadialWidth), pixels(kRadialHeight), ColorMode::light,
                            ColorTheme::casino};
  const IcicleRender icicle = IcicleRender::render(icicleKey, tree, root, kRadialDepth, std::nullopt, rect, kRadialScale);

  QImage image(static_cast<int>(pixels(kRadialWidth)), static_cast<int>(pixels(kRadialHeight)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kRadialScale);

  // The sunburst's marks, as the view works them out after a change.
  const std::set<std::string> selected{largestChild<SunburstLaidOutSlice>(
      sunburst.slices(), [](const auto& s) { return s.endAngle - s.startAngle; }, [](const auto& s) { return s.ringDepth; })};
  InvestigationPresentationState everything;
  everything.isActive = true;
  everything.mode = InvestigationFilterMode::excludeMatches;
  std::vector<SunburstSelectionHighlight> highlights;
  SunburstHighlights::Emphasis emphasis;
  SunburstLayerPainter::Inputs inputs;
  inputs.size = QSizeF(kRadialWidth, kRadialHeight);
  inputs.drawn = &sunburst;
  inputs.centre = sunburst.origin;
  inputs.selection = &highlights;
  inputs.emphasis = &emphasis;
  inputs.text = Qt::black;
  inputs.material = Qt::white;
  QImage marksLayer;
  const RadialTimes marks = timeRadial(
      [&] {
        inputs.radius = SunburstInteraction::discRadius(sunburst.slices());
        highlights = SunburstHighlights::selection(sunburst.slices(), selected);
        emphasis = SunburstHighlights::emphasis(sunburst.slices(), everything, SunburstHighlights::kEmphasisLimit);
        marksLayer = SunburstLayerPainter::marksLayer(inputs, kRadialScale);
      },
      5);
  inputs.badge = SunburstStatusBadge::of(std::nullopt, everything, emphasis.truncated, false);
  const RadialTimes sunburstPaint = timeRadial(
      [&] {
        QPainter painter(&image);
        SunburstLayerPainter::paint(painter, inputs, &marksLayer);
      },
      50);

  const std::set<std::string> icicleSelected{largestChild<IcicleLaidOutBox>(
      icicle.boxes, [](const auto& b) { return b.rect.width; }, [](const auto& b) { return b.depth; })};
  std::vector<LayoutRect> icicleRects;
  for (const IcicleLaidOutBox* box : IcicleInteraction::selection(icicle.boxes, icicleSelected)) {
    icicleRects.push_back(box->rect);
  }
  const RadialTimes iciclePaint = timeRadial(
      [&] {
        QPainter painter(&image);
        IcicleLayerPainter::paint(painter, QSizeF(kRadialWidth, kRadialHeight), &icicle, icicleRects);
      },
      50);

  std::size_t sunburstHits = 0;
  const double sunburstHitUs =
      hitTestMicroseconds([&](LayoutPoint at) { return sunburst.hitTest(at) != nullptr; }, sunburstHits);
  std::size_t icicleHits = 0;
  const double icicleHitUs = hitTestMicroseconds(
      [&](LayoutPoint at) { return IcicleInteraction::hit(icicle.boxes, at) != nullptr; }, icicleHits);

  const nlohmann::json result{
      {"benchmark", "radial_views"},
      {"sunburst_slices", sunburst.slices().size()},
      {"sunburst_emphasised", emphasis.slices.size()},
      {"sunburst_selection_highlights", highlights.size()},
      {"sunburst_paint_ms", sunburstPaint.median},
      {"sunburst_paint_ms_worst", sunburstPaint.worst},
      {"sunburst_marks_ms", marks.median},
      {"sunburst_hit_test_us", sunburstHitUs},
      {"sunburst_hits", sunburstHits},
      {"icicle_boxes", icicle.boxes.size()},
      {"icicle_paint_ms", iciclePaint.median},
      {"icicle_paint_ms_worst", iciclePaint.worst},
      {"icicle_hit_test_us", icicleHitUs},
      {"icicle_hits", icicleHits},
      {"paint_goal_ms", 8},
      {"hit_test_goal_us", 100},
  };
  std::cout << result.dump() << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: radial_views_benchmark TREE\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  return quorrel::run(argv[1]);
}
