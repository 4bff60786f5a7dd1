// What the treemap view costs once a layout is ready, at the size of a large window:
//   treemap_view_benchmark TREE
// TREE is scanned into an index and laid out once at 1440 x 900 points, scale 2 (not timed).
// Timed: one paint from that cached render as the view makes it for a pointer move, offscreen
// into a 2880 x 1800 image: choosing and shortening up to 250 labels, a highlight of 20,000 tiles
// and the outline of one selected folder, then drawing every layer, the back ones (picture,
// labels, highlight) from the view's layer cache (median and worst of 50; goal: at most 8 ms);
// the same paint when the back layers change and are drawn again ("paint_layers_ms", median of
// 50); and one hit test of the tile under a point (mean of 200,000 points; goal: at most
// 0.1 ms). Prints one JSON line.

#include <sys/stat.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/visualizations/TreemapHighlights.h"
#include "Quorrel/visualizations/TreemapLabelLayout.h"
#include "Quorrel/visualizations/TreemapTileHitTest.h"
#include "Quorrel/visualizations/render/TreemapLayerPainter.h"
#include "Quorrel/visualizations/render/TreemapQtTextMetrics.h"
#include "bench/ScannedTree.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double kViewWidth = 1440;
constexpr double kViewHeight = 900;
constexpr double kViewScale = 2;

// A highlight of every tile, cut at the cap as the view's would be.
TreemapHighlights::Lit everyTileHighlight(std::span<const TreemapRender::Leaf> leaves) {
  InvestigationPresentationState keepAll;
  keepAll.isActive = true;
  keepAll.mode = InvestigationFilterMode::excludeMatches;
  return TreemapHighlights::filter(leaves, keepAll, TreemapHighlights::kHighlightLimit);
}

// The largest folder frame, as a selection the outline resolves through the index.
std::string largestContainerPath(const TreemapRender& render) {
  const auto& containers = *render.containers;
  const auto largest = std::ranges::max_element(
      containers, {}, [](const TreemapRender::Container& c) { return c.rect.width * c.rect.height; });
  return largest == containers.end() ? render.key.zoomedPath : largest->path;
}

// One paint: what the view works out (labels, highlight, selection), then the drawing; the
// milliseconds of each.
std::pair<double, double> onePaintMs(const TreemapRender& render, const std::string& selected, QImage& image,
                                     TreemapLayerPainter::Cache& cache, QPointF pointer,
                                     const TreemapHighlights::Lit* highlight = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const std::span<const TreemapRender::Leaf> leaves = *render.leaves;
  const TreemapQtTextMetrics metrics;
  const TreemapLabelLayout labels(metrics, {10, TreemapFont::Weight::medium}, {10, TreemapFont::Weight::semibold});
  TreemapLayerPainter::Inputs inputs;
  inputs.size = QSizeF(kViewWidth, kViewHeight);
  inputs.drawn = &render;
  inputs.labels = labels.labels(leaves, render.interactionIndex.get(), 60);
  inputs.filter = highlight != nullptr ? *highlight : everyTileHighlight(leaves);
  inputs.selection = TreemapHighlights::selection({selected}, render.interactionIndex.get(), leaves, *render.containers,
                                                  render.key.zoomedPath, std::pair(kViewWidth, kViewHeight));
  inputs.capacityTiles = TreemapHighlights::capacityTileRects(leaves);
  inputs.hover = pointer;
  const auto worked = std::chrono::steady_clock::now();
  QPainter painter(&image);
  TreemapLayerPainter::paint(painter, inputs, cache);
  painter.end();
  const auto drawn = std::chrono::steady_clock::now();
  return {Milliseconds(worked - start).count(), Milliseconds(drawn - worked).count()};
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "treemap_view_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  TreemapLayoutKey key;
  key.rootPath = root;
  key.zoomedPath = root;
  key.pixelWidth = static_cast<std::int64_t>(kViewWidth * kViewScale);
  key.pixelHeight = static_cast<std::int64_t>(kViewHeight * kViewScale);
  key.semanticColorMode = SemanticColorMode::fileKind;
  const TreemapRender render =
      TreemapRender::render(key, tree, root, {0, 0, kViewWidth, kViewHeight}, ColorMode::dark, kViewScale);

  QImage image(static_cast<int>(kViewWidth * kViewScale), static_cast<int>(kViewHeight * kViewScale),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kViewScale);
  const std::string selected = largestContainerPath(render);
  TreemapLayerPainter::Cache cache;
  TreemapLayerPainter::Cache layerCache;
  TreemapHighlights::Lit redrawn = everyTileHighlight(*render.leaves);
  onePaintMs(render, selected, image, cache, {0, 0});  // fonts, glyph caches and the layer cache warm
  std::vector<double> paints;
  std::vector<double> workOnly;
  std::vector<double> drawOnly;
  std::vector<double> layerPaints;
  for (int run = 0; run < 50; ++run) {
    const QPointF pointer(run * kViewWidth / 50, run * kViewHeight / 50);
    const auto [work, draw] = onePaintMs(render, selected, image, cache, pointer);
    paints.push_back(work + draw);
    workOnly.push_back(work);
    drawOnly.push_back(draw);
    // A highlight that changes by one tile: the back layers are drawn again.
    redrawn.rects.pop_back();
    const auto [layerWork, layerDraw] = onePaintMs(render, selected, image, layerCache, pointer, &redrawn);
    layerPaints.push_back(layerWork + layerDraw);
  }
  std::ranges::sort(paints);
  std::ranges::sort(workOnly);
  std::ranges::sort(drawOnly);
  std::ranges::sort(layerPaints);

  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, kViewWidth);
  std::uniform_real_distribution<double> y(0, kViewHeight);
  constexpr int kHitTests = 200'000;
  std::vector<std::pair<double, double>> points(kHitTests);
  std::ranges::generate(points, [&] { return std::pair(x(random), y(random)); });
  const TreemapTileHitTest hits(*render.leaves, render.interactionIndex.get());
  std::size_t found = 0;
  const auto hitStart = std::chrono::steady_clock::now();
  for (const auto& [px, py] : points) {
    found += hits.lenient(px, py).has_value() ? 1 : 0;
  }
  const double hitMicroseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - hitStart).count() / kHitTests;

  const nlohmann::json result{
      {"benchmark", "treemap_view"},
      {"leaves", render.leaves->size()},
      {"labels", TreemapLabelLayout::labelledLeaves(*render.leaves, render.interactionIndex.get(), 60).size()},
      {"highlighted", everyTileHighlight(*render.leaves).rects.size()},
      {"paint_ms", paints[paints.size() / 2]},
      {"paint_ms_worst", paints.back()},
      {"paint_work_ms", workOnly[workOnly.size() / 2]},
      {"paint_draw_ms", drawOnly[drawOnly.size() / 2]},
      {"paint_goal_ms", 8},
      {"paint_layers_ms", layerPaints[layerPaints.size() / 2]},
      {"hit_test_us", hitMicroseconds},
      {"hit_test_goal_us", 100},
      {"hits", found},
  };
  std::cout << result.dump() << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: treemap_view_benchmark TREE\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  return quorrel::run(argv[1]);
}
