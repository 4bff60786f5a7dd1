// Draws one surface of the app offscreen, as the app draws it, into a PNG for a reviewer to look
// at; or grabs the whole X display a running app draws on.
//
//   quorrel-ui-shot (--scenario NAME | --widget NAME | --dialog NAME) [--scan-root DIR]
//                   [--support-dir DIR] [--size WxH] [--scale S] [--dark] --out FILE
//   quorrel-ui-shot --icon-previews SIDE [--scale S] [--dark] --out FILE
//   quorrel-ui-shot --grab-display --out FILE
//
// Exit status 0 on success, 1 when the picture could not be drawn or written, 2 on a usage error
// or a surface not built yet.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/quorrel-ui-shot/DisplayGrab.h"
#include "tools/quorrel-ui-shot/IconPreviewSheet.h"
#include "tools/quorrel-ui-shot/ShotOptions.h"
#include "tools/quorrel-ui-shot/ShotRegistry.h"
#include "tools/widget-appearance/DarkWidgetPalette.h"

namespace quorrel {
namespace {

constexpr const char* kUsage =
    "usage: quorrel-ui-shot (--scenario NAME | --widget NAME | --dialog NAME) [--scan-root DIR]\n"
    "                       [--support-dir DIR] [--size WxH] [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --icon-previews SIDE [--scale S] [--dark] --out FILE\n"
    "       quorrel-ui-shot --grab-display --out FILE\n";

std::expected<QImage, std::string> drawShot(const ShotOptions& options, const RegisteredShot* shot) {
  switch (options.mode) {
    case ShotOptions::Mode::surface: return shot->render(ShotRequest{options.configuration});
    case ShotOptions::Mode::iconPreviews:
      return renderIconPreviewSheet(options.previewSide, qApp->devicePixelRatio());
    case ShotOptions::Mode::grabDisplay: return grabWholeDisplay();
  }
  return std::unexpected("nothing to draw");
}

// The platform the picture is drawn on: the X display for a grab, else offscreen, where everything
// draws at the scale asked for (else at QT_SCALE_FACTOR's), as on a display of that scale.
bool chooseShotPlatform(const ShotOptions& options) {
  if (options.mode == ShotOptions::Mode::grabDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      std::fputs("quorrel-ui-shot: there is no X display to grab (DISPLAY is not set)\n", stderr);
      return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
  if (!chooseShotPlatform(*options)) {
    return 1;
  }
  QApplication application(argc, argv);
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
