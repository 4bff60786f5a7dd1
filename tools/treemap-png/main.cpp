// Renders the treemap, sunburst or icicle of a seeded synthetic tree, or the colour legend panel
// of its sunburst, to a PNG, offscreen, exactly as the app draws it, so that a reviewer can look
// at the picture.
//
//   treemap-png --out FILE [--kind treemap|sunburst|icicle|legend] [--seed N] [--nodes N]
//               [--size WxH] [--scale S] [--theme NAME] [--mode NAME] [--dark]
//               [--free-space BYTES] [--unscanned BYTES] [--placement automatic|left|right]
//
// Sizes are in points (default 1440x900 at scale 2); the tree has 200,000 nodes of seed 1 unless
// told otherwise; the sunburst and icicle show six levels below the root. Exit status 0 on success, 1 when the picture could not be drawn or written, 2
// on a usage error.

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/layout/render/IcicleRender.h"
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendView.h"
#include "Quorrel/layout/render/SunburstRender.h"
#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "tools/treemap-png/SyntheticTree.h"
#include "tools/widget-appearance/DarkWidgetPalette.h"

namespace quorrel {
namespace {

constexpr const char* kUsage =
    "usage: treemap-png --out FILE [--kind treemap|sunburst|icicle|legend] [--seed N] [--nodes N]\n"
    "                   [--size WxH] [--scale S] [--theme NAME] [--mode NAME] [--dark]\n"
    "                   [--free-space BYTES] [--unscanned BYTES] [--placement automatic|left|right]\n";

// Shared by the sunburst and the icicle; the treemap's render call takes no depth.
constexpr std::int64_t kPictureDepth = 6;

// The initial values are the defaults for flags that are not given. An empty out path stands for a
// missing --out, which parse refuses. The key collects the colour and free-space settings, and
// each drawing function takes from it what its own kind uses.
struct Options {
  std::string out;
  std::string kind = "treemap";
  std::uint64_t seed = 1;
  std::size_t nodes = 200'000;
  double width = 1440;
  double height = 900;
  double scale = 2;
  TreemapLayoutKey key;
};

// Accepts the text only if strtod consumes all of it: "2e5" gives 200000, while "" and "12px" give
// nothing. The copy supplies the terminating zero strtod needs, which a view cut out of "1440x900"
// does not have.
std::optional<double> number(std::string_view text) {
  char* end = nullptr;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), &end);
  return end != copy.c_str() && *end == '\0' ? std::optional(value) : std::nullopt;
}

// Gives nothing on the first argument it cannot use, which main answers with the usage text. When
// a flag is repeated, the last value wins.
std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view flag = argv[index];
    // The one flag without a value, so it has to be handled before the next argument is taken as
    // one.
    if (flag == "--dark") {
      options.key.colorMode = ColorMode::dark;
      continue;
    }
    if (index + 1 >= argc) {
      return std::nullopt;
    }
    const std::string_view value = argv[++index];
    // Tried on every value, also for flags that take text; those branches ignore the result.
    const auto parsed = number(value);
    // Each branch tests the flag together with its value, so a known flag with a bad value, such
    // as "--nodes 0", falls through to the last branch and is refused like an unknown flag.
    if (flag == "--out") {
      options.out = value;
    } else if (flag == "--kind" &&
               (value == "treemap" || value == "sunburst" || value == "icicle" || value == "legend")) {
      options.kind = value;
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
      // Splits at the first x: "1440x900" gives 1440 and 900. "800x600x2" leaves "600x2" for the
      // height, which number refuses, as it does the empty height of "800x".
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

// Reports its own failures, so callers only pass the false on and main exits with 1. The null
// check comes first so that an image that could not be made is not reported as a file that could
// not be written.
bool savePicture(const QImage& pixels, const Options& options) {
  if (pixels.isNull()) {
    std::fprintf(stderr, "treemap-png: a view of that size is too large to draw\n");
    return false;
  }
  if (!pixels.save(QString::fromStdString(options.out), "PNG")) {
    std::fprintf(stderr, "treemap-png: could not write %s\n", options.out.c_str());
    return false;
  }
  return true;
}

bool drawTreemap(const Options& options, const IndexNode& root) {
  TreemapLayoutKey key = options.key;
  // The path ends in the name makeSyntheticTree gives the root. Zooming to the root itself shows
  // the whole tree.
  key.rootPath = "/synthetic";
  key.zoomedPath = key.rootPath;
  key.recognizedAIModelPatternEnabled = true;
  key.pixelWidth = TreemapRasterizer::pixelLength(options.width, options.scale);
  key.pixelHeight = TreemapRasterizer::pixelLength(options.height, options.scale);
  const TreemapRender render = TreemapRender::render(key, root, key.rootPath, {0, 0, options.width, options.height},
                                                     std::nullopt, options.scale);
  if (!savePicture(render.bitmap->pixels, options)) {
    return false;
  }
  std::printf("%zu tiles, %zu folder frames, %dx%d pixels\n", render.leaves->size(), render.containers->size(),
              render.bitmap->pixels.width(), render.bitmap->pixels.height());
  return true;
}

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Used for the sunburst picture and for the legend, so both get their colours from the same key.
// Of the collected settings only the three colour ones are carried over; the free-space values
// play no part here.
SunburstRender renderSunburst(const Options& options, const IndexNode& root) {
  SunburstLayoutKey key;
  key.rootPath = "/synthetic";
  key.zoomedPath = key.rootPath;
  key.pixelWidth = SunburstLayoutKey::pixelLength(options.width, options.scale);
  key.pixelHeight = SunburstLayoutKey::pixelLength(options.height, options.scale);
  key.colorMode = options.key.colorMode;
  key.colorTheme = options.key.colorTheme;
  key.semanticColorMode = options.key.semanticColorMode;
  // Integer division rounds down to a multiple of five minutes: 1,700,000,123 becomes
  // 1,700,000,100. Runs within the same five minutes therefore share one reference time.
  key.semanticReferenceTime = nowSeconds() / 300 * 300;
  return SunburstRender::render(key, root, key.rootPath, kPictureDepth, std::nullopt,
                                {0, 0, options.width, options.height}, options.scale);
}

bool drawSunburst(const Options& options, const IndexNode& root) {
  const SunburstRender render = renderSunburst(options, root);
  if (!savePicture(render.bitmap->pixels, options)) {
    return false;
  }
  std::printf("%zu slices, %zu legend entries, %dx%d pixels\n", render.slices().size(), render.legendEntries.size(),
              render.bitmap->pixels.width(), render.bitmap->pixels.height());
  return true;
}

bool drawIcicle(const Options& options, const IndexNode& root) {
  IcicleLayoutKey key;
  key.rootPath = "/synthetic";
  key.zoomedPath = key.rootPath;
  key.pixelWidth = SunburstLayoutKey::pixelLength(options.width, options.scale);
  key.pixelHeight = SunburstLayoutKey::pixelLength(options.height, options.scale);
  // The semantic colour mode is not passed on, so --mode makes no difference to this picture.
  key.colorMode = options.key.colorMode;
  key.colorTheme = options.key.colorTheme;
  const IcicleRender render = IcicleRender::render(key, root, key.rootPath, kPictureDepth, std::nullopt,
                                                   {0, 0, options.width, options.height}, options.scale);
  if (!savePicture(render.bitmap->pixels, options)) {
    return false;
  }
  std::printf("%zu boxes, %dx%d pixels\n", render.boxes.size(), render.bitmap->pixels.width(),
              render.bitmap->pixels.height());
  return true;
}

// The legend panel of the sunburst's colours, with a horizon two years back in the age mode. The
// widgets take the scale from the screen (set up in main) and the appearance from the palette.
bool drawLegend(const Options& options, const IndexNode& root) {
  // The other kinds get dark mode through their layout key. Here the palette is set before the
  // view is built.
  if (options.key.colorMode == ColorMode::dark) {
    QApplication::setPalette(darkWidgetPalette());
  }
  // Rendered for its legend entries and its reference time; the sunburst picture itself is not
  // saved.
  const SunburstRender render = renderSunburst(options, root);
  SemanticColorLegendContent::Inputs inputs;
  inputs.mode = options.key.semanticColorMode;
  inputs.entries = render.legendEntries;
  inputs.availableModes = {kSunburstSemanticColorModes.begin(), kSunburstSemanticColorModes.end()};
  inputs.visualizationName = "Sunburst";
  // Read back from the render's key rather than from the clock again, so the legend's dates match
  // the time the colours were worked out for.
  inputs.ageHorizonReferenceDate = Timestamp(std::chrono::seconds(render.key.semanticReferenceTime));
  // 24 * 730 hours are 730 days, two years of 365 days.
  inputs.ageHorizonDate = inputs.ageHorizonReferenceDate - std::chrono::hours(24 * 730);
  SemanticColorLegendView view(inputs, {});
  // The view is never shown, so the style is applied by hand before the size hint is measured.
  // Resizing to that hint makes the grab cover the panel at its preferred size.
  view.ensurePolished();
  view.resize(view.sizeHint());
  const QPixmap picture = view.grab();
  if (!savePicture(picture.toImage(), options)) {
    return false;
  }
  std::printf("%zu legend rows, %dx%d pixels\n", inputs.entries.size(), picture.width(), picture.height());
  return true;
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
  // Qt reads these variables while QApplication is constructed, so they must be set before it. The
  // 1 replaces a value already in the environment, so no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Only for the legend: the other kinds hand the scale to their render call themselves.
  if (options->kind == "legend") {
    // Widgets draw at the screen's device pixel ratio, as on a display of that scale.
    setenv("QT_SCALE_FACTOR", std::to_string(options->scale).c_str(), 1);
  }
  QApplication application(argc, argv);
  const IndexNode root = makeSyntheticTree(options->seed, options->nodes);
  bool drawn = false;
  if (options->kind == "sunburst") {
    drawn = drawSunburst(*options, root);
  } else if (options->kind == "icicle") {
    drawn = drawIcicle(*options, root);
  } else if (options->kind == "legend") {
    drawn = drawLegend(*options, root);
  } else {
    // The treemap is what remains, because parse lets no kind through but the four.
    drawn = drawTreemap(*options, root);
  }
  return drawn ? 0 : 1;
}

