#include "Quorrel/diagnostics/ui/MemoryTimelinePreview.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/format/DateText.h"

namespace quorrel {

Timestamp memoryTimelinePreviewNewest() { return *parseDate("2026-12-14T11:30:00Z"); }

MemoryTimelineSnapshot memoryTimelinePreviewSnapshot(Timestamp newest) {
  constexpr int sampleCount = 3600;
  constexpr std::uint64_t installed = 16ULL << 30;
  // Scans as [first sample, last sample) index ranges.
  constexpr std::array<std::pair<int, int>, 3> scans{{{500, 900}, {1700, 2300}, {2900, 3250}}};
  MemoryTimelineSnapshot snapshot;
  snapshot.samples.reserve(sampleCount);
  const Timestamp first = newest - std::chrono::seconds(2 * (sampleCount - 1));
  for (int index = 0; index < sampleCount; ++index) {
    const double progress = static_cast<double>(index) / (sampleCount - 1);
    double megabytes = 120 + 360 * progress + 6 * std::sin(index / 37.0);
    for (const auto& [start, end] : scans) {
      if (index >= start && index < end) {
        megabytes += 45 * std::sin(std::numbers::pi * (index - start) / (end - start));
      }
    }
    snapshot.samples.push_back({static_cast<std::uint64_t>(index), first + std::chrono::seconds(2 * index),
                                static_cast<std::uint64_t>(megabytes * 1'000'000), installed});
  }
  int scanNumber = 0;
  for (const auto& [start, end] : scans) {
    const std::string id = "5C0A7E1" + std::to_string(scanNumber++) + "-0000-4000-8000-000000000000";
    snapshot.scanTicks.push_back({id, first + std::chrono::seconds(2 * start), MemoryTimelineScanTickEdge::start});
    snapshot.scanTicks.push_back({id, first + std::chrono::seconds(2 * end), MemoryTimelineScanTickEdge::end});
  }
  return snapshot;
}

std::expected<QImage, std::string> memoryTimelinePreviewImage(std::string_view state, int width, int height) {
  if (state != "ready" && state != "off" && state != "empty" && state != "loading") {
    return std::unexpected("no memory timeline state \"" + std::string(state) + "\": ready, off, empty or loading");
  }
  MainQueue mainQueue;  // never drained: the picture takes no reading
  ManualClock clock;
  const Timestamp newest = memoryTimelinePreviewNewest();
  MemoryTimelineController controller(
      mainQueue, clock, [newest] { return newest; }, [] { return std::optional<MemoryTimelineMemoryReading>(); });
  controller.collectionEnabled = state != "off";
  if (state == "ready") {
    controller.snapshot = memoryTimelinePreviewSnapshot(newest);
  }
  auto viewModel = std::make_shared<MemoryTimelineWindowViewModel>(controller, [newest] { return newest; });
  if (state == "loading") {
    viewModel->stopObservingController();
    viewModel->isCollectionEnabled = true;
  }
  MemoryTimelineWindow window(viewModel);
  window.resize(width, height);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  QCoreApplication::processEvents();
  if (state == "ready") {
    // Pin the sample an hour back and rest the pointer on it.
    MemoryTimelineChart& chart = window.view().chart();
    const Timestamp pinned = newest - std::chrono::minutes(48);
    viewModel->selectedTime = pinned;
    const QPointF at(chart.plotXForTime(pinned), chart.plotRect().top() + 40);
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    QCoreApplication::processEvents();
  }
  QImage image = window.grab().toImage();
  window.hide();
  return image;
}

}  // namespace quorrel
