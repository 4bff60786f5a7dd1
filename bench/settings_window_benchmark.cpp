// What the settings window costs to open and to switch sections, offscreen:
//   settings_window_benchmark
// The first open at General, from no window to its first painted frame in a process that has
// drawn text and its taskbar icon before, as the app has by then (`open_ms`; goal at most 150 ms), and a switch to another section to its painted frame (`switch_ms`, the median of 60
// switches round the built tabs; goal at most 30 ms). Prints one JSON line.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/appicon/render/DockIconRenderer.h"
#include "Quorrel/settings/ui/SettingsWindow.h"
#include "Quorrel/settings/ui/SettingsWindowController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

double elapsedMilliseconds(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
  return values[values.size() / 2];
}

// Paints the window as the screen would, so a frame counts only once it is drawn.
void paintFrame(QWidget& window, QImage& canvas) {
  QCoreApplication::processEvents();
  QPainter painter(&canvas);
  window.render(&painter);
}

int run() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "settings_window_benchmark";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  MainQueue queue;
  DockIconRenderer dockIcons;
  const auto defaults = UserDefaults::open("settings-window-benchmark", {});
  const std::vector<VolumeInfo> volumes{
      VolumeInfo::make("/", ScanRootKind::volume, std::nullopt, "System", true, false, false, true, "ext4",
                       std::nullopt)};
  SettingsWindowController controller(
      [&] {
        return SettingsTabServices{.defaults = defaults,
                                   .volumes = {.volumes = [&] { return volumes; }},
                                   .mainQueue = &queue,
                                   .dockIcons = &dockIcons};
      },
      false);
  QImage canvas(SettingsWindow::defaultWidth, SettingsWindow::defaultHeight, QImage::Format_ARGB32_Premultiplied);
  // A running app has drawn text and set its taskbar icon before anyone opens its settings: the
  // font set and the icon artwork are loaded first.
  (void)dockIcons.dockIcon(DockIconBackground::midnight, QString::fromLatin1(kBundledAppIconFolder));
  {
    QLabel warm(QStringLiteral("Quorrel"));
    warm.adjustSize();
    QPainter painter(&canvas);
    warm.render(&painter);
  }

  const SteadyClock::time_point opening = SteadyClock::now();
  controller.openSettings(SettingsSection::general);
  paintFrame(*controller.window(), canvas);
  const double openMs = elapsedMilliseconds(opening);

  constexpr std::array kRound{SettingsSection::about, SettingsSection::refreshRate, SettingsSection::changeLog,
                              SettingsSection::volumes, SettingsSection::general};
  std::vector<double> switches;
  for (int round = 0; round < 12; ++round) {
    for (const SettingsSection section : kRound) {
      const SteadyClock::time_point start = SteadyClock::now();
      controller.openSettings(section);
      paintFrame(*controller.window(), canvas);
      switches.push_back(elapsedMilliseconds(start));
    }
  }

  const nlohmann::json summary{{"benchmark", "settings_window_benchmark"},
                               {"open_ms", openMs},
                               {"open_goal_ms", 150},
                               {"switch_ms", median(switches)},
                               {"switch_max_ms", *std::ranges::max_element(switches)},
                               {"switch_goal_ms", 30}};
  std::cout << summary.dump() << '\n';
  return 0;
}

}  // namespace
}  // namespace quorrel

int main() { return quorrel::run(); }
