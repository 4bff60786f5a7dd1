/*
 * Builds sample memory timelines and renders the timeline window to an image without showing it on
 * screen. A requested state decides what the controller holds: a computed snapshot, readings
 * recorded step by step on a manual clock, or nothing. The window is then built over a view model
 * of that controller, laid out, given a pinned sample and a synthetic pointer move where there is
 * a timeline, and grabbed. Recording advances the clock only after the previous reading has
 * arrived, so clock, queue and controller have to move in step.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelinePreview.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <array>
#include <cstring>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/format/DateText.h"

namespace quorrel {

// The result is dereferenced unchecked, so the literal has to stay in a form parseDate accepts.
Timestamp memoryTimelinePreviewNewest() { return *parseDate("2026-12-14T11:30:00Z"); }

MemoryTimelineSnapshot memoryTimelinePreviewSnapshot(Timestamp newest) {
  constexpr int sampleCount = 3600;
  constexpr std::uint64_t installed = 16ULL << 30;
  // Scans as [first sample, last sample) index ranges.
  constexpr std::array<std::pair<int, int>, 3> scans{{{500, 900}, {1700, 2300}, {2900, 3250}}};
  MemoryTimelineSnapshot snapshot;
  snapshot.samples.reserve(sampleCount);
  // There is one interval fewer than there are samples: 3599 steps of 2 seconds put the first
  // sample 7198 seconds back and the last exactly at newest.
  const Timestamp first = newest - std::chrono::seconds(2 * (sampleCount - 1));
  for (int index = 0; index < sampleCount; ++index) {
    const double progress = static_cast<double>(index) / (sampleCount - 1);
    // A straight climb with a small ripple on top, so the line is not perfectly smooth.
    double megabytes = 120 + 360 * progress + 6 * std::sin(index / 37.0);
    for (const auto& [start, end] : scans) {
      if (index >= start && index < end) {
        // Half a sine wave: nothing at the start, 45 MB in the middle, back towards nothing at the
        // end. Sample 700, halfway through the first scan, gets about 120 + 70 + 0.4 + 45 = 235.4
        // MB. Multiplying by pi first keeps the division in floating point.
        megabytes += 45 * std::sin(std::numbers::pi * (index - start) / (end - start));
      }
    }
    // Footprints are in decimal megabytes turned into bytes, while the installed size is a binary
    // 16 GiB.
    snapshot.samples.push_back({static_cast<std::uint64_t>(index), first + std::chrono::seconds(2 * index),
                                static_cast<std::uint64_t>(megabytes * 1'000'000), installed});
  }
  int scanNumber = 0;
  for (const auto& [start, end] : scans) {
    // Both ticks of a scan carry the same id, which ties its start to its end. The scan number
    // fills a single digit of the id.
    const std::string id = "5C0A7E1" + std::to_string(scanNumber++) + "-0000-4000-8000-000000000000";
    snapshot.scanTicks.push_back({id, first + std::chrono::seconds(2 * start), MemoryTimelineScanTickEdge::start});
    snapshot.scanTicks.push_back({id, first + std::chrono::seconds(2 * end), MemoryTimelineScanTickEdge::end});
  }
  return snapshot;
}

namespace {

// Moves the manual clock on by `step` and waits until the sampler's reading of that moment is in
// the timeline; false when it never arrived.
bool memoryTimelinePreviewStep(MemoryTimelineController& controller, MainQueue& mainQueue, ManualClock& clock,
                               Clock::Duration step) {
  // The count is taken before the clock moves, otherwise a reading that arrived at once would be
  // missed and the wait would run out. It relies on the timeline growing with each reading.
  const std::size_t before = controller.snapshot->samples.size();
  clock.advance(step);
  return mainQueue.drainUntil([&] { return controller.snapshot->samples.size() > before; }, std::chrono::seconds(5));
}

// Turns a scan of the preview on or off and waits until its tick is in the timeline.
bool memoryTimelinePreviewMark(MemoryTimelineController& controller, MainQueue& mainQueue, const std::string& id,
                               std::optional<CompletenessScanLifecycle> lifecycle) {
  const std::size_t before = controller.snapshot->scanTicks.size();
  // The clock stands still here, so the tick belongs to the moment the last step reached.
  controller.recordScanActivity(id, lifecycle);
  return mainQueue.drainUntil([&] { return controller.snapshot->scanTicks.size() > before; }, std::chrono::seconds(5));
}

// Two hours of this process's own memory as the app records it: the real reader, sampler and
// controller on a manual clock, through three scans during which the process takes memory (it
// lets go of half of it after each). Every figure is a real reading of this process.
bool recordLiveMemoryTimeline(MemoryTimelineController& controller, MainQueue& mainQueue, ManualClock& clock) {
  using std::chrono::minutes;
  constexpr std::size_t chunkBytes = 1 << 20;
  std::vector<std::unique_ptr<char[]>> held;
  controller.setCollectionEnabled(true, {});
  // The first reading has to be in before the clock moves, or the first step could take it for its
  // own.
  if (!mainQueue.drainUntil([&] { return !controller.snapshot->samples.empty(); }, std::chrono::seconds(5))) {
    return false;
  }
  const auto tail = std::chrono::duration_cast<Clock::Duration>(controller.configuration().tailSamplingInterval);
  const auto active = std::chrono::duration_cast<Clock::Duration>(controller.configuration().activeSamplingInterval);
  // Steps until at least the given length has passed. With a tail interval of 10 seconds, 14
  // minutes would take 84 steps; an interval that does not divide the length overshoots by less
  // than one step.
  const auto idle = [&](minutes length) {
    for (auto passed = Clock::Duration::zero(); passed < length; passed += tail) {
      if (!memoryTimelinePreviewStep(controller, mainQueue, clock, tail)) {
        return false;
      }
    }
    return true;
  };
  for (int scan = 0; scan < 3; ++scan) {
    const std::string id = "5C0A7E1" + std::to_string(scan) + "-0000-4000-8000-000000000000";
    if (!idle(minutes(14)) || !memoryTimelinePreviewMark(controller, mainQueue, id, CompletenessScanLifecycle::inProgress)) {
      return false;
    }
    // The loop counts steps and not time, so 450 of them make 15 minutes only with an active
    // interval of 2 seconds.
    for (int step = 0; step < 450; ++step) {  // 15 minutes
      if (step % 6 == 0) {
        held.push_back(std::make_unique_for_overwrite<char[]>(chunkBytes));
        // Writing to the chunk makes the system back it with real memory. Memory that is allocated
        // but never touched may not show in the footprint.
        std::memset(held.back().get(), 1, chunkBytes);
      }
      if (!memoryTimelinePreviewStep(controller, mainQueue, clock, active)) {
        return false;
      }
    }
    // Every sixth step adds a chunk, 75 per scan, so the number held goes from 75 to 37, then 112
    // to 56, then 131 to 65. Shrinking the vector frees the chunks it drops.
    held.resize(held.size() / 2);
    if (!memoryTimelinePreviewMark(controller, mainQueue, id, CompletenessScanLifecycle::complete)) {
      return false;
    }
  }
  return idle(minutes(10));
}

}  // namespace

std::expected<QImage, std::string> memoryTimelinePreviewImage(std::string_view state, int width, int height) {
  // Unknown states are turned away before any queue, controller or window is built.
  if (state != "ready" && state != "live" && state != "off" && state != "empty" && state != "loading") {
    return std::unexpected("no memory timeline state \"" + std::string(state) +
                           "\": ready, live, off, empty or loading");
  }
  MainQueue mainQueue;  // drained only while the live timeline records
  // Declared before the controller because the time function given to it refers to this clock,
  // which therefore has to be destroyed later.
  ManualClock clock;
  const Clock::TimePoint clockStart = clock.now();
  const Timestamp start = memoryTimelinePreviewNewest();
  const bool live = state == "live";
  // Live time follows the manual clock: after 14 advanced minutes it reads start plus 14 minutes.
  // The other states stay at start.
  const auto now = [&clock, clockStart, start, live] {
    return live ? start + std::chrono::duration_cast<Timestamp::duration>(clock.now() - clockStart) : start;
  };
  // Outside the live state the reader has no reading to give, so no real figures get into those
  // images.
  MemoryTimelineController::Reader reader = [] { return std::optional<MemoryTimelineMemoryReading>(); };
  if (live) {
    reader = &MemoryTimelineMemoryReading::readCurrentProcess;
  }
  MemoryTimelineController controller(mainQueue, clock, now, reader);
  if (live) {
    if (!recordLiveMemoryTimeline(controller, mainQueue, clock)) {
      return std::unexpected("the live memory timeline did not record in time");
    }
  } else {
    controller.collectionEnabled = state != "off";
  }
  if (state == "ready") {
    controller.snapshot = memoryTimelinePreviewSnapshot(start);
  }
  // Taken after recording and captured by value, so the view model's present stays at the end of
  // the timeline.
  const Timestamp newest = now();
  auto viewModel = std::make_shared<MemoryTimelineWindowViewModel>(controller, [newest] { return newest; });
  if (state == "loading") {
    // Cut off from the controller, the view model no longer receives snapshots that could end the
    // loading state. The enabled flag is then set on the view model directly.
    viewModel->stopObservingController();
    viewModel->isCollectionEnabled = true;
  }
  MemoryTimelineWindow window(viewModel);
  window.resize(width, height);
  // Set before show(), so the window is laid out as a visible one without appearing on screen. The
  // events processed next settle the layout that the plot coordinates below depend on.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  QCoreApplication::processEvents();
  if (state == "ready" || live) {
    // Pin the sample 48 minutes back and rest the pointer on it.
    MemoryTimelineChart& chart = window.view().chart();
    // In the ready timeline this is 1440 samples back, index 2159, which lies within the second
    // scan.
    const Timestamp pinned = newest - std::chrono::minutes(48);
    viewModel->selectedTime = pinned;
    const QPointF at(chart.plotXForTime(pinned), chart.plotRect().top() + 40);
    // A move with no button held is a hover, so it does not change the pin set above.
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    QCoreApplication::processEvents();
  }
  QImage image = window.grab().toImage();
  window.hide();
  return image;
}

}  // namespace quorrel
