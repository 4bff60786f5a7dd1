// Recolouring the app icon (1024 x 1024) for a taskbar background, the work the app does when the
// user picks one: the shipped artwork, and a picture of as many colours as pixels (the worst case
// for the recolouring, which reuses the answer of a repeated colour), each timed in-process
// (median of 15), against a goal of 150 ms. Then, timed alike as whole processes (median of 5),
// one that makes the distinct-colour picture and recolours it ten times beside one that makes it
// and only converts it ten times to another pixel order (every pixel read and written once): the
// floor under any recolouring. Their difference over ten is one recolouring's cost seen from outside.
//
//   dock_icon_benchmark            prints the figures; the last line is one JSON object
//   dock_icon_benchmark --passes recolor|convert   the work of one timed process

#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Quorrel/appicon/DockIconRecolor.h"
#include "Quorrel/appicon/render/DockIconRenderer.h"

extern char** environ;

namespace quorrel {
namespace {

constexpr double kGoalMilliseconds = 150;

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A 1024 x 1024 picture in which no two pixels share a colour, spread over blue backdrop hues,
// dark greys and the mark's colours alike.
QImage everyPixelDistinct() {
  QImage image(1024, 1024, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < 1024; ++y) {
    auto* row = reinterpret_cast<std::uint8_t*>(image.scanLine(y));
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t index = static_cast<std::uint32_t>(y) * 1024 + static_cast<std::uint32_t>(x);
      row[x * 4] = static_cast<std::uint8_t>(index & 0xFF);
      row[x * 4 + 1] = static_cast<std::uint8_t>((index >> 8) & 0xFF);
      row[x * 4 + 2] = static_cast<std::uint8_t>((index >> 16) * 16 + (index & 0x0F));
      row[x * 4 + 3] = 0xFF;
    }
  }
  return image;
}

double recolorMedian(const QImage& image, const DockIconTint& tint) {
  std::vector<double> times;
  for (int run = 0; run < 15; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto recolored = DockIconRenderer::recolor(image, tint.rgb, tint.shadowExponent);
    times.push_back(millisecondsSince(start));
    if (!recolored) {
      std::fputs("dock_icon_benchmark: the recolouring failed\n", stderr);
      std::exit(1);
    }
  }
  return medianOf(times);
}

constexpr int kPassesPerProcess = 10;

double processMedian(const char* self, const char* mode) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    std::vector<char*> argv{const_cast<char*>(self), const_cast<char*>("--passes"), const_cast<char*>(mode), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int status = -1;
    if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) < 0 ||
        status != 0) {
      std::fprintf(stderr, "dock_icon_benchmark: the %s process failed\n", mode);
      std::exit(1);
    }
    times.push_back(millisecondsSince(start));
  }
  return medianOf(times);
}

int runPasses(const char* mode) {
  const QImage picture = everyPixelDistinct();
  const bool recolors = std::strcmp(mode, "recolor") == 0;
  for (int pass = 0; pass < kPassesPerProcess; ++pass) {
    const bool done = recolors ? DockIconRenderer::recolor(picture, 0xF4F5F3, 0.4).has_value()
                               : !picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).isNull();
    if (!done) {
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--passes") == 0) {
    return runPasses(argv[2]);
  }
  const auto artwork = loadAppIconImage(kBundledAppIconFolder);
  if (!artwork) {
    std::fputs("dock_icon_benchmark: the built-in artwork could not be read\n", stderr);
    return 1;
  }
  const DockIconTint white = *dockIconTint(DockIconBackground::white);
  const double artworkMedian = recolorMedian(*artwork, white);
  const double distinctMedian = recolorMedian(everyPixelDistinct(), white);
  const double recolorProcess = processMedian(argv[0], "recolor");
  const double convertProcess = processMedian(argv[0], "convert");
  std::printf("recolour of the 1024x1024 artwork: %.1f ms (goal %.0f ms)\n", artworkMedian, kGoalMilliseconds);
  std::printf("recolour of 1024x1024 distinct colours: %.1f ms\n", distinctMedian);
  std::printf("process recolouring %d times: %.1f ms; converting %d times: %.1f ms\n", kPassesPerProcess,
              recolorProcess, kPassesPerProcess, convertProcess);
  std::printf(
      "{\"pixels\":%d,\"recolor_artwork_median_ms\":%.2f,\"goal_ms\":%.0f,\"within_goal\":%s,"
      "\"recolor_distinct_colours_median_ms\":%.2f,\"process_recolor_median_ms\":%.2f,"
      "\"process_convert_median_ms\":%.2f,\"process_recolor_over_convert_per_pass_ms\":%.2f}\n",
      artwork->width() * artwork->height(), artworkMedian, kGoalMilliseconds,
      artworkMedian <= kGoalMilliseconds ? "true" : "false", distinctMedian, recolorProcess, convertProcess,
      (recolorProcess - convertProcess) / kPassesPerProcess);
  return 0;
}
