// How long the change log window takes on the main queue to show a new change log:
//   change_log_benchmark [ROUNDS]
// An offscreen change log view follows a viewer model whose log holds 1,000 entries (the largest
// buffer); each round a new batch of changes arrives, as Watch delivers them, and the view
// refreshes its list, badge and selection and draws them. Reported: the median, the 95th
// percentile and the slowest refresh against the 8 ms a frame leaves the main queue (goal:
// refresh_ms, the slowest, at most 8). Prints one JSON line.

#include <QApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorrel/changelog/ui/ChangeLogView.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr int kEntries = 1000;
constexpr double kGoalMs = 8.0;

// The journal slice of the changes numbered from `first` to `newest`, as Watch delivers a batch.
VolumeChangeJournalSnapshot changeLogBenchmarkJournal(std::int64_t first, std::int64_t newest) {
  constexpr std::array kinds{FSDelta::Kind::added, FSDelta::Kind::modified, FSDelta::Kind::renamed,
                             FSDelta::Kind::removed};
  VolumeChangeJournalSnapshot journal;
  journal.epoch = 1;
  journal.totalCount = static_cast<std::uint64_t>(newest);
  journal.entries.reserve(static_cast<std::size_t>(newest - first + 1));
  for (std::int64_t id = first; id <= newest; ++id) {
    const auto sequence = static_cast<std::uint64_t>(id);
    journal.entries.push_back({sequence, 1, sequence * 3, currentTimestamp(),
                               {"/bench/root/Projects/folder-" + std::to_string(id % 37) + "/file-" +
                                    std::to_string(id) + ".txt",
                                kinds[static_cast<std::size_t>(id % 4)]}});
  }
  return journal;
}

int runChangeLogBenchmark(int rounds) {
  MainQueue queue;
  NotificationCenter notifications;
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = "/bench/root";
  const auto store = UserDefaults::open("change-log-benchmark", {});
  store->set(settings::changeLogBufferSize.key, std::int64_t{kEntries});  // the largest buffer
  const auto model = ViewerViewModel::make({.mainQueue = queue,
                                            .clock = Clock::system(),
                                            .settings = store,
                                            .notifications = notifications},
                                           std::move(arguments));
  ChangeLogView view(*model, {.select = [](const ViewerChangeLogEntry&) {},
                              .selectionChanged = [](const std::optional<ViewerChangeLogEntry>&) {},
                              .quickLook = [](const std::string&) {}});
  view.resize(860, 560);
  view.show();
  QApplication::processEvents();
  std::vector<double> refreshes;
  // Round 0 warms the glyph and icon caches, as the window's first showing does; it is not counted.
  for (int round = 0; round <= rounds; ++round) {
    const std::int64_t newest = kEntries + static_cast<std::int64_t>(round) * 12;
    model->changeLog().appendChangeJournal(changeLogBenchmarkJournal(round == 0 ? 1 : newest - 11, newest));
    model->changeLog().publishChangeLog();
    model->navigation().setSelectedNodePath("/bench/root/Projects/folder-" + std::to_string(newest % 37) + "/file-" +
                                std::to_string(newest - 5) + ".txt");
    const auto started = std::chrono::steady_clock::now();
    view.refresh();
    view.repaint();  // the rows that show, drawn at once
    if (round > 0) {
      refreshes.push_back(Milliseconds(std::chrono::steady_clock::now() - started).count());
    }
    QApplication::processEvents();
  }
  std::ranges::sort(refreshes);
  const double slowest = refreshes.back();
  const nlohmann::json report{{"benchmark", "change_log"},
                              {"entries", kEntries},
                              {"rounds", rounds},
                              {"refresh_median_ms", refreshes[refreshes.size() / 2]},
                              {"refresh_p95_ms", refreshes[refreshes.size() * 95 / 100]},
                              {"refresh_ms", slowest},
                              {"goal_ms", kGoalMs},
                              {"met", slowest <= kGoalMs}};
  std::cout << report.dump() << '\n';
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed, as every benchmark runs
  QApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  return quorrel::runChangeLogBenchmark(rounds);
}
