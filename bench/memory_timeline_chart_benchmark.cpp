// What the Memory Timeline chart costs over two hours of samples (3,600, 2 s apart):
//   memory_timeline_chart_benchmark
// The nearest-sample search at 100,000 moments spread over the range (`nearest_ns`, the mean;
// goal at most 1 µs); a full repaint of the window at 1120 × 780 points at scale 2 (`redraw_ms`,
// the median of 50; goal at most 8 ms; `chart_redraw_ms` the chart alone); a hover move to a new
// sample, snapping and rebuilding the card (`hover_ms`, the median of 2,000 moves; goal at most
// 0.1 ms). Offscreen. Prints one JSON line.

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineHoverCard.h"
#include "Quorrel/diagnostics/ui/MemoryTimelinePreview.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

double elapsedMilliseconds(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Takes a copy because nth_element reorders the values. An even count gives the upper of the two
// middle values: of 50, index 25, the 26th smallest. The list must not be empty.
double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
  return values[values.size() / 2];
}

double nearestNanoseconds(const MemoryTimelineChartModel& model) {
  const auto& samples = model.content().samples;
  const MemoryTimelineTimeRange range = model.content().visibleRange;
  constexpr int lookups = 100'000;
  std::uint64_t found = 0;
  const SteadyClock::time_point start = SteadyClock::now();
  for (int lookup = 0; lookup < lookups; ++lookup) {
    // Steps evenly from the start of the range and stops one step short of its end. Over two hours
    // a step is 7,200 s / 100,000 = 72 ms, so many lookups in a row fall between the same two
    // samples.
    const Timestamp at = range.start + (range.end - range.start) / lookups * lookup;
    if (const auto sample = MemoryTimelineChartModel::nearestSample(at, samples, 15)) {
      // The sum feeds the return value, so the lookups cannot be optimised away.
      found += sample->sequence;
    }
  }
  // Milliseconds to nanoseconds per lookup: 20 ms in total would give 200 ns. The loop's own
  // arithmetic is included.
  const double total = elapsedMilliseconds(start) * 1e6 / lookups;
  return found == 0 ? -1 : total;
}

int run() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Static because QApplication keeps references to the count and the array, which must outlive
  // it.
  static int argc = 1;
  static char name[] = "memory_timeline_chart_benchmark";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  MainQueue queue;
  ManualClock clock;
  const Timestamp newest = memoryTimelinePreviewNewest();
  // Both this clock and the view model's stay at the newest sample's moment, so repaints do not
  // drift with real time. The memory reader returns nothing, and the samples come from the
  // prepared snapshot set below.
  MemoryTimelineController controller(queue, clock, [newest] { return newest; },
                                      [] { return std::optional<MemoryTimelineMemoryReading>(); });
  controller.collectionEnabled = true;
  controller.snapshot = memoryTimelinePreviewSnapshot(newest);
  auto viewModel = std::make_shared<MemoryTimelineWindowViewModel>(controller, [newest] { return newest; });
  // Lies inside the two hours of samples, 1,440 samples before the newest at 2 s apart.
  viewModel->selectedTime = newest - std::chrono::minutes(48);
  MemoryTimelineWindow window(viewModel);
  window.resize(1120, 780);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  // Lets pending layout events run before the chart's model and size are read below.
  QCoreApplication::processEvents();
  MemoryTimelineChart& chart = window.view().chart();

  const double nearestNs = nearestNanoseconds(chart.model());

  // Twice 1120 x 780; with the pixel ratio of 2 the painter still works in points.
  QImage canvas(2240, 1560, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2);
  std::vector<double> redraws;
  for (int redraw = 0; redraw < 50; ++redraw) {
    const SteadyClock::time_point start = SteadyClock::now();
    QPainter painter(&canvas);
    window.render(&painter);
    // Ending the painter inside the timing counts any drawing it still has to finish.
    painter.end();
    redraws.push_back(elapsedMilliseconds(start));
  }

  QImage chartCanvas(chart.width() * 2, chart.height() * 2, QImage::Format_ARGB32_Premultiplied);
  chartCanvas.setDevicePixelRatio(2);
  std::vector<double> chartRedraws;
  for (int redraw = 0; redraw < 50; ++redraw) {
    const SteadyClock::time_point start = SteadyClock::now();
    QPainter painter(&chartCanvas);
    chart.render(&painter);
    painter.end();
    chartRedraws.push_back(elapsedMilliseconds(start));
  }

  // Each move lands on another sample, so the card is built anew every time.
  MemoryTimelineChartModel hoverModel({});
  // A separate model takes the chart's content, so the moves do not touch the window's own chart.
  hoverModel.setContent(chart.model().content());
  MemoryTimelineHoverCard card;
  const MemoryTimelineFrame plot{0, 0, 926, 198};
  std::vector<double> hovers;
  for (int move = 0; move < 2000; ++move) {
    const SteadyClock::time_point start = SteadyClock::now();
    // The pointer goes one point right per move and wraps after 925, while its height cycles from
    // 50 to 149, so it stays inside the plot. The 2,000 moves make two full sweeps and 148 moves
    // more.
    hoverModel.updateHover({static_cast<double>(move % 926), 50.0 + move % 100}, plot, 926, 198);
    if (const auto hover = hoverModel.hoverPresentation()) {
      // Only filling the card is timed; the card is never painted here.
      card.setPresentation(*hover);
    }
    hovers.push_back(elapsedMilliseconds(start));
  }

  const double redrawMs = median(redraws);
  const double hoverMs = median(hovers);
  // The chart's own redraw time is reported without a goal and does not count towards goal_met.
  const nlohmann::json line{
      {"samples", controller.snapshot->samples.size()},
      {"nearest_ns", nearestNs},
      {"goal_nearest_ns", 1000},
      {"redraw_ms", redrawMs},
      {"goal_redraw_ms", 8},
      {"chart_redraw_ms", median(chartRedraws)},
      {"hover_ms", hoverMs},
      {"goal_hover_ms", 0.1},
      {"goal_met", nearestNs <= 1000 && redrawMs <= 8 && hoverMs <= 0.1},
  };
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main() { return quorrel::run(); }
