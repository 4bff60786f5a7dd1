// Renders the treemap of a seeded synthetic tree to a PNG, offscreen, exactly as the app draws
// it, so that a reviewer can look at the picture.
//
//   treemap-png --out FILE [--seed N] [--nodes N] [--size WxH] [--scale S] [--theme NAME]
//               [--mode NAME] [--dark] [--free-space BYTES] [--unscanned BYTES]
//               [--placement automatic|left|right]
//
// Sizes are in points (default 1440x900 at scale 2); the tree has 200,000 nodes of seed 1 unless
// told otherwise. Exit status 0 on success, 1 when the picture could not be drawn or written, 2
// on a usage error.

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/layout/TreemapRasterizer.h"
#include "Quorrel/layout/TreemapRender.h"
#include "tools/treemap-png/SyntheticTree.h"

namespace quorrel {
namespace {

constexpr const char* kUsage =
    "usage: treemap-png --out FILE [--seed N] [--nodes N] [--size WxH] [--scale S] [--theme NAME]\n"
    "                   [--mode NAME] [--dark] [--free-space BYTES] [--unscanned BYTES]\n"
    "                   [--placement automatic|left|right]\n";

struct Options {
  std::string out;
  std::uint64_t seed = 1;
  std::size_t nodes = 200'000;
  double width = 1440;
  double height = 900;
  double scale = 2;
  TreemapLayoutKey key;
};

std::optional<double> number(std::string_view text) {
  char* end = nullptr;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), &end);
  return end != copy.c_str() && *end == '\0' ? std::optional(value) : std::nullopt;
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view flag = argv[index];
    if (flag == "--dark") {
      options.key.colorMode = ColorMode::dark;
      continue;
    }
    if (index + 1 >= argc) {
      return std::nullopt;
    }
    const std::string_view value = argv[++index];
    const auto parsed = number(value);
    if (flag == "--out") {
      options.out = value;
    } else if (flag == "--seed" && parsed) {
      options.seed = static_cast<std::uint64_t>(*parsed);
    } else if (flag == "--nodes" && parsed && *parsed >= 1) {
      options.nodes = static_cast<std::size_t>(*parsed);
    } else if (flag == "--scale" && parsed) {
      options.scale = *parsed;
    } else if (flag == "--free-space" && parsed) {
      options.key.freeSpaceBytes = static_cast<std::int64_t>(*parsed);
    } else if (flag == "--unscanned" && parsed) {
      options.key.unscannedSpaceBytes = static_cast<std::int64_t>(*parsed);
    } else if (flag == "--size" && value.find('x') != std::string_view::npos) {
      const auto width = number(value.substr(0, value.find('x')));
      const auto height = number(value.substr(value.find('x') + 1));
      if (!width || !height) {
        return std::nullopt;
      }
      options.width = *width;
      options.height = *height;
    } else if (flag == "--theme" && fromRawValue<ColorTheme>(value)) {
      options.key.colorTheme = *fromRawValue<ColorTheme>(value);
    } else if (flag == "--mode" && fromRawValue<SemanticColorMode>(value)) {
      options.key.semanticColorMode = *fromRawValue<SemanticColorMode>(value);
    } else if (flag == "--placement" && fromRawValue<FreeSpacePlacement>(value)) {
      options.key.freeSpacePlacement = *fromRawValue<FreeSpacePlacement>(value);
    } else {
      return std::nullopt;
    }
  }
  if (options.out.empty()) {
    return std::nullopt;
  }
  return options;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  const IndexNode root = makeSyntheticTree(options->seed, options->nodes);
  TreemapLayoutKey key = options->key;
  key.rootPath = "/synthetic";
  key.zoomedPath = key.rootPath;
  key.recognizedAIModelPatternEnabled = true;
  key.pixelWidth = TreemapRasterizer::pixelLength(options->width, options->scale);
  key.pixelHeight = TreemapRasterizer::pixelLength(options->height, options->scale);
  const TreemapRender render = TreemapRender::render(key, root, key.rootPath, {0, 0, options->width, options->height},
                                                     std::nullopt, options->scale);
  if (render.bitmap->pixels.isNull()) {
    std::fprintf(stderr, "treemap-png: a view of that size is too large to draw\n");
    return 1;
  }
  if (!render.bitmap->pixels.save(QString::fromStdString(options->out), "PNG")) {
    std::fprintf(stderr, "treemap-png: could not write %s\n", options->out.c_str());
    return 1;
  }
  std::printf("%zu tiles, %zu folder frames, %dx%d pixels\n", render.leaves->size(), render.containers->size(),
              render.bitmap->pixels.width(), render.bitmap->pixels.height());
  return 0;
}
