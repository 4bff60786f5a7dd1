// The layout and colour functions at the scale of a large scan: the file-kind category of
// 1,000,000 realistic names and paths, the squarified layout of 100,000 weights, and the treemap of
// a 1,000,000-node tree of the benchmark trees' shape in 1440 x 900 points: its layout snapshot,
// its full render at scale 2 (layout, bitmap, interaction index) and what that render keeps alive;
// and the depth-6 sunburst and icicle renders (layout plus bitmap) of that tree at scale 2.
// Prints each figure as the best of several runs (5, or the number given as the only argument:
// 1 suits an instruction count under valgrind), then one JSON object as the last line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <QGuiApplication>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/render/IcicleRender.h"
#include "Quorrel/layout/SquarifiedTreemap.h"
#include "Quorrel/layout/render/SunburstRender.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "tools/treemap-png/SyntheticTree.h"

namespace quorrel {
namespace {

using Clock = std::chrono::steady_clock;

// The name is kept as an offset rather than a view because items are moved into a vector, and a
// view into a moved string could dangle. What name() returns points into path, so it lasts only as
// long as the item and its unchanged path.
struct Item {
  std::string path;
  std::size_t nameStart = 0;
  NodeKind kind = NodeKind::file;

  std::string_view name() const { return std::string_view(path).substr(nameStart); }
};

// Paths shaped like a developer's home folder: sources, photos, caches, version-control objects
// (hexadecimal names without extension), a few tool stores and model files, some names outside
// ASCII, and one item in ten a folder.
std::vector<Item> realisticItems(std::size_t count) {
  const std::vector<std::string> folders{
      "/home/ann/Projects/quorrel/src/core",         "/home/ann/Projects/site/node_modules/react/lib",
      "/home/ann/Pictures/2024/Holiday",             "/home/ann/.cache/pip/http/a/b",
      "/home/ann/Projects/quorrel/.git/objects/3f",  "/home/ann/Music/Artist/Album",
      "/home/ann/Documents/Rechnungen/2023",         "/home/ann/.ollama/models/blobs",
      "/home/ann/.local/share/containers/storage/overlay/l", "/home/ann/.steam/steam/steamapps/common/Game",
      "/home/ann/Downloads",                         "/home/ann/\xE5\x86\x99\xE7\x9C\x9F/\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> extensions{".cpp", ".h", ".js", ".JPG", ".png", "", ".json", ".mp3",
                                            ".pdf", ".tar.gz", ".gguf", ".txt", ".md", ".so", ".DS_Store"};
  // The fixed seed gives each run of one build the same items, so times from separate runs compare
  // the same work.
  std::mt19937_64 random(7);
  std::vector<Item> items;
  items.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::string& folder = folders[random() % folders.size()];
    std::string name;
    // Names in these two folders are hexadecimal and have no extension: 38 digits under 3f, which
    // with the folder's two make the 40 of a Git object id, or "sha256-" and 64 digits under
    // blobs.
    if (folder.ends_with("/3f") || folder.ends_with("/blobs")) {
      static constexpr char kHex[] = "0123456789abcdef";
      name = folder.ends_with("/blobs") ? "sha256-" : "";
      for (int digit = 0; digit < (folder.ends_with("/blobs") ? 64 : 38); ++digit) {
        name += kHex[random() % 16];
      }
    } else {
      // One name in three or so starts with IMG_, as in "IMG_4711.JPG". The extension is drawn
      // without regard to the folder, and the empty entry in the list yields names with none.
      name = (random() % 3 == 0 ? "IMG_" : "file_") + std::to_string(random() % 100000) +
             extensions[random() % extensions.size()];
    }
    Item item;
    item.path = folder + "/" + name;
    // The extra one skips the slash: "/home/ann/Downloads" has 19 characters, so its file names
    // start at offset 20.
    item.nameStart = folder.size() + 1;
    // The kind is drawn apart from the name, so a folder can carry a name such as "file_12.cpp".
    item.kind = random() % 10 == 0 ? NodeKind::directory : NodeKind::file;
    items.push_back(std::move(item));
  }
  return items;
}

// Takes the minimum, since other load on the machine can only lengthen a run. The work is repeated
// in full, so whatever it adds to captured variables piles up over the runs. With runs below 1 the
// result would stay at 1e300.
template <typename Work>
double bestMilliseconds(int runs, Work work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// The best time to make a value; each value is looked at and dropped outside the timing.
template <typename Make, typename Look>
double bestMillisecondsKeeping(int runs, Make make, Look look) {
  // The made value lives until the end of its iteration, past the second clock reading, so neither
  // look nor the destructor is timed. As look sees each value in turn, a variable it assigns ends
  // up describing the last run.
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const auto made = make();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    look(made);
  }
  return best;
}

// Adds up the sizes the parts report for themselves, which are estimates and not measured
// allocations. The interaction index may be absent and then counts as zero.
std::uint64_t retainedBytes(const TreemapRenderRetainedData& data) {
  std::uint64_t total = data.leaves.estimatedRetainedBytes + data.containers.estimatedRetainedBytes +
                        data.legend.estimatedRetainedBytes + data.bitmap.estimatedRetainedBytes;
  return total + (data.interactionIndex ? data.interactionIndex->estimatedRetainedBytes : 0);
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  // Must come before the application object, which picks its platform plugin while being
  // constructed. It replaces any inherited value, so no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  // An argument that is not a number reads as 0 and is raised to 1, so each figure rests on at
  // least one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<Item> items = realisticItems(1'000'000);
  std::uint64_t checksum = 0;
  const double categoryMs = bestMilliseconds(runs, [&] {
    for (const Item& item : items) {
      // Summing the categories and printing the sum keeps the compiler from dropping the calls.
      // The sum grows with the runs: five runs add five times what one does.
      checksum += static_cast<std::uint64_t>(FileKindPalette::category(item.name(), item.kind, item.path));
    }
  });
  std::printf("category of 1,000,000 names and paths: %.1f ms (goal 300 ms)\n", categoryMs);

  std::mt19937_64 random(11);
  // The weights are heavily skewed: the median is e^10, about 22,000, while one standard deviation
  // above it is e^13, about 442,000. They go to the layout in the order drawn, unsorted.
  std::lognormal_distribution<double> size(10, 3);
  std::vector<WeightedItem<std::uint32_t>> weights;
  for (std::uint32_t index = 0; index < 100'000; ++index) {
    weights.push_back({index, size(random)});
  }
  double covered = 0;
  // Runs twice as often as the other figures, 10 times by default. The rectangles are local to the
  // work, so freeing them is part of this time, unlike in the figures below.
  const double squarifyMs = bestMilliseconds(2 * runs, [&] {
    const auto rects = SquarifiedTreemap::layout<std::uint32_t>(weights, {0, 0, 3840, 2160});
    covered += rects.back().rect.width;
  });
  std::printf("squarified layout of 100,000 weights: %.2f ms (goal 20 ms)\n", squarifyMs);

  const IndexNode tree = makeSyntheticTree(1, 1'000'000);
  TreemapLayoutKey key;
  key.rootPath = "/synthetic";
  key.zoomedPath = key.rootPath;
  // The pixel size is the view's size in points times the scale of 2 passed to the renders: 1440 x
  // 2 = 2880 and 900 x 2 = 1800. Change the three together.
  key.pixelWidth = 2880;
  key.pixelHeight = 1800;
  const LayoutRect view{0, 0, 1440, 900};
  // What a layout or render costs to make; dropping it later is the holder's business.
  std::size_t tiles = 0;
  const double snapshotMs = bestMillisecondsKeeping(runs, [&] {
    return TreemapLayoutEngine::layoutSnapshot(key, tree, key.rootPath, view);
  }, [&](const TreemapLayoutSnapshot& snapshot) { tiles = snapshot.leaves.size(); });
  std::printf("treemap layout snapshot of 1,000,000 nodes in 1440x900 pt: %.1f ms, %zu tiles (goal 100 ms)\n",
              snapshotMs, tiles);
  // One more snapshot, made outside the timing and kept, so that the bitmap and the index below
  // are timed without the layout they start from.
  const TreemapLayoutSnapshot snapshot = TreemapLayoutEngine::layoutSnapshot(key, tree, key.rootPath, view);
  const double rasterMs = bestMillisecondsKeeping(runs, [&] {
    return TreemapRasterizer::renderBitmap(snapshot, key.colorMode, key.colorTheme, view.width, view.height, 2);
  }, [](const TreemapBitmap&) {});
  const double indexMs = bestMillisecondsKeeping(runs, [&] {
    return TreemapInteractionIndex(snapshot.leaves, snapshot.containers, view.width, view.height);
  }, [](const TreemapInteractionIndex&) {});
  std::printf("of which the bitmap: %.1f ms, the interaction index: %.1f ms\n", rasterMs, indexMs);
  std::uint64_t renderRetained = 0;
  // Starts again from the tree instead of the kept snapshot, so the layout is included. The parts
  // printed above need not add up to this figure, since each is the best of its own runs.
  const double renderMs = bestMillisecondsKeeping(runs, [&] {
    return TreemapRender::render(key, tree, key.rootPath, view, std::nullopt, 2);
  }, [&](const TreemapRender& render) { renderRetained = retainedBytes(render.retainedData); });
  std::printf("treemap render at scale 2: %.1f ms (goal 350 ms), retained %llu bytes\n", renderMs,
              static_cast<unsigned long long>(renderRetained));

  std::size_t slices = 0;
  // Times the layout alone and counts its slices. The render below lays the tree out again, so
  // depth, view and root path must be the same in both calls for the layout time to be a share of
  // the render time.
  const double sunburstLayoutMs = bestMillisecondsKeeping(runs, [&] {
    return SunburstLayoutEngine::layout(tree, key.rootPath, 6, view);
  }, [&](const auto& laidOut) { slices = laidOut.first.size(); });
  const double sunburstMs = bestMillisecondsKeeping(runs, [&] {
    return SunburstRender::render(SunburstLayoutKey{}, tree, key.rootPath, 6, std::nullopt, view, 2);
  }, [](const SunburstRender&) {});
  std::printf("sunburst of 1,000,000 nodes, depth 6, at scale 2: %.1f ms (goal 250 ms), of which the layout %.1f ms, "
              "%zu slices\n", sunburstMs, sunburstLayoutMs, slices);
  std::size_t boxes = 0;
  // The icicle is measured the same way as the sunburst, with the same tree, depth and view, so
  // the two charts can be compared.
  const double icicleLayoutMs = bestMillisecondsKeeping(runs, [&] {
    return IcicleLayoutEngine::layout(tree, key.rootPath, 6, view);
  }, [&](const auto& laidOut) { boxes = laidOut.first.size(); });
  const double icicleMs = bestMillisecondsKeeping(runs, [&] {
    return IcicleRender::render(IcicleLayoutKey{}, tree, key.rootPath, 6, std::nullopt, view, 2);
  }, [](const IcicleRender&) {});
  std::printf("icicle of 1,000,000 nodes, depth 6, at scale 2: %.1f ms (goal 250 ms), of which the layout %.1f ms, "
              "%zu boxes\n", icicleMs, icicleLayoutMs, boxes);

  // The JSON is written by hand, with values matched to keys by position alone: a new figure needs
  // its placeholder and its argument at the same place. Nothing needs escaping, as the values are
  // all numbers.
  std::printf("{\"category_1m_ms\": %.1f, \"category_goal_ms\": 300, \"squarify_100k_ms\": %.2f, "
              "\"squarify_goal_ms\": 20, \"treemap_snapshot_1m_ms\": %.1f, \"treemap_snapshot_goal_ms\": 100, "
              "\"treemap_tiles\": %zu, \"treemap_render_ms\": %.1f, \"treemap_render_goal_ms\": 350, "
              "\"treemap_render_retained_bytes\": %llu, \"treemap_bitmap_ms\": %.1f, \"treemap_index_ms\": %.1f, "
              "\"sunburst_render_ms\": %.1f, \"sunburst_layout_ms\": %.1f, \"sunburst_slices\": %zu, "
              "\"icicle_render_ms\": %.1f, \"icicle_layout_ms\": %.1f, \"icicle_boxes\": %zu, "
              "\"layered_render_goal_ms\": 250, \"checksum\": %llu}\n",
              categoryMs, squarifyMs, snapshotMs, tiles, renderMs, static_cast<unsigned long long>(renderRetained), rasterMs,
              indexMs, sunburstMs, sunburstLayoutMs, slices, icicleMs, icicleLayoutMs, boxes,
              static_cast<unsigned long long>(checksum + (covered > 0 ? 1 : 0)));
  // The goals are printed for comparison only; missing one does not change the exit status.
  return 0;
}
