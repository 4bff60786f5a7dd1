// Draws one surface of the app offscreen, as the app draws it, into a PNG for a reviewer to look
// at; or grabs the whole X display a running app draws on.
//
//   quorrel-ui-shot (--scenario NAME | --widget NAME | --dialog NAME) [--scan-root DIR]
//                   [--support-dir DIR] [--size WxH] [--state NAME] [--placement NAME] [--scale S] [--dark]
//                   --out FILE [--mode MODE] [--legend] [--category CAT] [--free-space] [--hide-other-used] [--hover X,Y]
//                   [--visualization KIND|icicle] [--view-only] [--zoom PATH] [--select PATH] [--target PATH] [--reclaim BYTES]
//                   [--save-starting-scan | --growth-baseline] [--leaderboard-design DESIGN]
//                   [--file-list details|columns] [--file-list-placement bottom|side] [--make-changes N]
//                   [--then-open DIR [--separate] [--list-windows]] [--read-only] [--context-menu PATH] [--menu TITLE]
//                   [--color-blind] [--expanded] [--diagnostics [--watch-timing]]
//   quorrel-ui-shot --scenario scan-picker [--volumes FILE] [--state selected] [--scale S] [--dark] --out FILE
//   quorrel-ui-shot --scenario settings [--section NAME] [--volumes FILE] [--scale S] [--dark] --out FILE
//   quorrel-ui-shot --scenario initial-setup|feature-guide [--page NAME] [--volumes FILE] [--size WxH] ...
//   quorrel-ui-shot (--placeholder DIR | --forgotten DIR | --icon-palette DIR) [--volumes FILE] ... --out FILE
//   quorrel-ui-shot --icon-previews SIDE [--scale S] [--dark] --out FILE
//   quorrel-ui-shot --grab-display --out FILE
//   quorrel-ui-shot --print-menus [--recovery]
//
// Exit status 0 on success, 1 when the picture could not be drawn or written, 2 on a usage error
// or a surface not built yet.

#include <QApplication>

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/widgets/ui/AppStyle.h"
#include "tools/quorrel-ui-shot/DisplayGrab.h"
#include "tools/quorrel-ui-shot/IconPreviewSheet.h"
#include "tools/quorrel-ui-shot/MainMenuShot.h"
#include "tools/quorrel-ui-shot/ShotOptions.h"
#include "tools/quorrel-ui-shot/ShotRegistry.h"
#include "tools/widget-appearance/DarkWidgetPalette.h"

namespace quorrel {
namespace {

constexpr const char* kUsage =
    "usage: quorrel-ui-shot (--scenario NAME | --widget NAME | --dialog NAME) [--scan-root DIR]\n"
    "                       [--support-dir DIR] [--size WxH] [--state NAME] [--placement NAME] [--scale S] [--dark]\n"
    "                       --out FILE [--visualization KIND|icicle] [--view-only] [--zoom PATH] [--select PATH] [--save-starting-scan | --growth-baseline]\n"
    "                       [--filter FILE] [--filter-mode MODE] [--preview-file FILE] [--leaderboard-design DESIGN]\n"
    "                       [--file-kind KIND] [--file-list details|columns] [--file-list-placement bottom|side]\n"
    "                       [--mode MODE] [--legend] [--category CAT] [--free-space] [--hide-other-used] [--hover X,Y]\n"
    "                       [--target PATH] [--reclaim BYTES]\n"
    "                       [--then-open DIR [--separate] [--list-windows]]\n"
    "                       [--read-only] [--context-menu PATH] [--menu TITLE] [--color-blind] [--expanded]\n"
    "       quorrel-ui-shot --scenario age-size --scan-root DIR [--metric allocatedBytes|fileCount] [--scan-incomplete]\n"
    "                       [--size WxH] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --scenario search --scan-root DIR [--state draft|saved|errors] [--quick-filter ID]\n"
    "                       [--naming-sheet save|rename [--naming-text TEXT]] [--size WxH] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --scenario scan-picker [--volumes FILE] [--state selected] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --scenario settings [--section NAME] [--volumes FILE] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --scenario initial-setup [--page access|chosen|topic|privacy] [--size WxH] [--scale S]\n"
    "                       [--dark] --out FILE\n"
    "       quorrel-ui-shot --scenario feature-guide [--page TOPIC|volumes|volumes-all|complete] [--volumes FILE]\n"
    "                       [--size WxH] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot (--placeholder DIR | --forgotten DIR | --icon-palette DIR) [--volumes FILE] --out FILE\n"
    "       quorrel-ui-shot --icon-previews SIDE [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --grab-display --out FILE\n"
    "       quorrel-ui-shot --print-menus [--recovery]\n";

std::expected<QImage, std::string> drawShot(const ShotOptions& options, const RegisteredShot* shot) {
  switch (options.mode) {
    case ShotOptions::Mode::surface:
      return shot->render(
          ShotRequest{options.configuration, options.state, options.viewer, options.previewFile, options.dialog,
                      options.surfaceMode, options.volumesFile, options.storage, options.savedScanFile,
                      options.duplicates, options.section});
    case ShotOptions::Mode::iconPreviews:
      return renderIconPreviewSheet(options.previewSide, qApp->devicePixelRatio());
    case ShotOptions::Mode::grabDisplay: return grabWholeDisplay();
    case ShotOptions::Mode::printMenus: break;
  }
  return std::unexpected("nothing to draw");
}

// The offscreen platform's own screen is 800 x 600 pixels, which at a scale of 2 leaves 400 x 300
// points, and a dialog that fits itself to its screen would be squeezed and clipped. Shots draw on
// a screen of 1920 x 1200 points at any scale, described in a file the platform reads as it starts.
class OffscreenShotScreen {
 public:
  explicit OffscreenShotScreen(double scale) {
    std::string path = (std::filesystem::temp_directory_path() / "quorrel-ui-shot-screen-XXXXXX").string();
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
      return;
    }
    const std::string screens = fmt::format(
        R"({{"screens":[{{"name":"shot","x":0,"y":0,"width":{},"height":{},"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}}]}})",
        std::lround(1920 * scale), std::lround(1200 * scale));
    const bool written = ::write(descriptor, screens.data(), screens.size()) == static_cast<ssize_t>(screens.size());
    ::close(descriptor);
    if (written) {
      path_ = std::move(path);
    } else {
      ::unlink(path.c_str());
    }
  }
  ~OffscreenShotScreen() {
    if (!path_.empty()) {
      ::unlink(path_.c_str());
    }
  }
  OffscreenShotScreen(const OffscreenShotScreen&) = delete;
  OffscreenShotScreen& operator=(const OffscreenShotScreen&) = delete;

  // The platform to ask for: plain offscreen when the file could not be written.
  std::string platform() const { return path_.empty() ? "offscreen" : "offscreen:configfile=" + path_; }

 private:
  std::string path_;
};

// The scale a shot draws at: the one asked for, else QT_SCALE_FACTOR's, else 1.
double shotScale(const ShotOptions& options) {
  if (options.scale) {
    return *options.scale;
  }
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  const double fromEnvironment = factor == nullptr ? 0 : std::strtod(factor, nullptr);
  return fromEnvironment >= 1 && fromEnvironment <= 4 ? fromEnvironment : 1;
}

// The platform the picture is drawn on: the X display for a grab, else offscreen, where everything
// draws at the scale asked for (else at QT_SCALE_FACTOR's), as on a display of that scale.
bool chooseShotPlatform(const ShotOptions& options, std::optional<OffscreenShotScreen>& offscreenScreen) {
  if (options.mode == ShotOptions::Mode::grabDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      std::fputs("quorrel-ui-shot: there is no X display to grab (DISPLAY is not set)\n", stderr);
      return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  offscreenScreen.emplace(shotScale(options));
  setenv("QT_QPA_PLATFORM", offscreenScreen->platform().c_str(), 1);
  if (options.scale) {
    setenv("QT_SCALE_FACTOR", std::to_string(*options.scale).c_str(), 1);
  }
  return true;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto options = parseShotOptions(arguments);
  if (!options) {
    std::fprintf(stderr, "quorrel-ui-shot: %s\n%s", options.error().c_str(), kUsage);
    return 2;
  }
  const RegisteredShot* shot = findRegisteredShot(options->form, options->name);
  if (options->mode == ShotOptions::Mode::surface && shot == nullptr) {
    std::fprintf(stderr, "quorrel-ui-shot: %.*s \"%s\" is not built yet\n",
                 static_cast<int>(optionOf(options->form).size() - 2), optionOf(options->form).data() + 2,
                 options->name.c_str());
    return 2;
  }
  if (options->mode == ShotOptions::Mode::printMenus) {
    printMainMenuShot(options->recovery);
    return 0;
  }
  std::optional<OffscreenShotScreen> offscreenScreen;
  if (!chooseShotPlatform(*options, offscreenScreen)) {
    return 1;
  }
  QApplication application(argc, argv);
  AppStyle::install();
  if (options->dark) {
    QApplication::setPalette(darkWidgetPalette());
  }
  const auto picture = drawShot(*options, shot);
  if (!picture) {
    std::fprintf(stderr, "quorrel-ui-shot: %s\n", picture.error().c_str());
    return 1;
  }
  if (!picture->save(QString::fromStdString(options->out), "PNG")) {
    std::fprintf(stderr, "quorrel-ui-shot: could not write %s\n", options->out.c_str());
    return 1;
  }
  std::printf("%dx%d pixels\n", picture->width(), picture->height());
  return 0;
}
