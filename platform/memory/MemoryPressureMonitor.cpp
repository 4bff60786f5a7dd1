/*
 * Judges memory pressure from procfs text and reports rises through a chain of one-shot timers.
 * Each poll reads the level, compares it with the previous one, posts the handler to the executor
 * on a rise and then schedules the next poll. One mutex in the shared State orders this against
 * start() and stop().
 */
#include "platform/memory/MemoryPressureMonitor.h"

#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/memory/ProcessMemory.h"

namespace quorrel {
namespace {

constexpr double stalledPercentLimit = 10.0;

// The avg10 figure of the "some" or "full" line of a PSI file.
std::optional<double> pressureAverage(std::string_view text, std::string_view lineKind) {
  const std::size_t line = text.find(lineKind);
  if (line == std::string_view::npos) {
    return std::nullopt;
  }
  // Searching from the line's start picks its own figure: "some avg10=12.50 avg60=3.00" gives
  // 12.5.
  const std::size_t field = text.find("avg10=", line);
  if (field == std::string_view::npos) {
    return std::nullopt;
  }
  const char* begin = text.data() + field + 6;
  double value = 0;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return error == std::errc{} && end != begin ? std::optional(value) : std::nullopt;
}

}  // namespace

MemoryPressureLevel memoryPressureLevel(std::optional<std::string_view> pressureText, std::string_view memInfoText) {
  const std::optional<std::int64_t> total = procKilobyteField(memInfoText, "MemTotal");
  const std::optional<std::int64_t> available = procKilobyteField(memInfoText, "MemAvailable");
  const auto availableBelow = [&](std::int64_t percent) {
    // Multiplying avoids integer division: 790000 of 16000000 kB gives 79000000 < 80000000, so
    // below 5 %. A missing field counts as not below.
    return total && available && *total > 0 && *available * 100 < *total * percent;
  };
  const auto stalled = [&](std::string_view lineKind) {
    return pressureText && pressureAverage(*pressureText, lineKind).value_or(0) >= stalledPercentLimit;
  };
  // Tested first, because less than 5 % available also satisfies the 10 % test.
  if (stalled("full") || availableBelow(5)) {
    return MemoryPressureLevel::critical;
  }
  if (stalled("some") || availableBelow(10)) {
    return MemoryPressureLevel::warning;
  }
  return MemoryPressureLevel::normal;
}

// Held by shared pointer, with weak ones in the callbacks, so a callback that fires after the
// monitor is gone finds nothing and returns.
struct MemoryPressureMonitor::State {
  State(Clock& pollClock, Reader levelReader) : clock(pollClock), reader(std::move(levelReader)) {}

  Clock& clock;
  Reader reader;
  std::mutex mutex;
  Executor* queue = nullptr;
  Handler handler;
  MemoryPressureLevel lastLevel = MemoryPressureLevel::normal;
  DelayedTask pending;
  bool stopped = false;
};

MemoryPressureMonitor::MemoryPressureMonitor(Clock& clock, Reader reader)
    : state_(std::make_shared<State>(clock, std::move(reader))) {}

MemoryPressureMonitor::~MemoryPressureMonitor() { stop(); }

void MemoryPressureMonitor::start(Executor& queue, Handler handler) {
  {
    std::lock_guard lock(state_->mutex);
    // The queue is never reset, so a second start, or one after stop(), is ignored.
    if (state_->queue != nullptr || state_->stopped) {
      return;
    }
    state_->queue = &queue;
    state_->handler = std::move(handler);
  }
  // Called after the block above because schedulePoll locks the same non-recursive mutex.
  schedulePoll(state_);
}

void MemoryPressureMonitor::stop() {
  DelayedTask pending;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    state_->handler = nullptr;
    pending = state_->pending;
  }
  // If the cancel comes too late, the running poll sees stopped under the lock and ends the chain.
  pending.tryCancel();
}

void MemoryPressureMonitor::schedulePoll(const std::shared_ptr<State>& state) {
  std::lock_guard lock(state->mutex);
  if (state->stopped) {
    return;
  }
  // Stored under the lock, so stop() either finds this task or has already set stopped.
  state->pending = state->clock.scheduleAfter(pollInterval, [weak = std::weak_ptr(state)] {
    const std::shared_ptr<State> polled = weak.lock();
    if (!polled) {
      return;
    }
    // Read without the lock, so stop() need not wait for the reader.
    const MemoryPressureLevel level = polled->reader();
    {
      std::lock_guard pollLock(polled->mutex);
      if (polled->stopped) {
        return;
      }
      // Compared with the last poll only: normal, critical, warning, critical posts twice, both
      // times critical.
      if (level > polled->lastLevel) {
        polled->queue->post([weak, level] {
          const std::shared_ptr<State> current = weak.lock();
          Handler handler;
          if (current) {
            std::lock_guard handlerLock(current->mutex);
            // Copied out so that the handler runs unlocked and may call stop() itself; after a
            // stop the copy is empty and nothing runs.
            handler = current->handler;
          }
          if (handler) {
            handler(level);
          }
        });
      }
      polled->lastLevel = level;
    }
    schedulePoll(polled);
  });
}

MemoryPressureLevel MemoryPressureMonitor::readLevel() {
  const std::optional<std::string> memInfo = readProcText("/proc/meminfo");
  const std::optional<std::string> pressure = readProcText("/proc/pressure/memory");
  if (!memInfo) {
    return MemoryPressureLevel::normal;
  }
  return memoryPressureLevel(pressure ? std::optional<std::string_view>(*pressure) : std::nullopt, *memInfo);
}

}  // namespace quorrel
