#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

enum class MemoryPressureLevel { normal, warning, critical };

// The machine's memory pressure from /proc/pressure/memory (absent on kernels without PSI) and
// /proc/meminfo: critical when tasks were fully stalled on memory for 10 % of the last ten
// seconds or less than 5 % of memory is available; warning when some task was stalled for 10 %
// or less than 10 % is available; normal otherwise.
MemoryPressureLevel memoryPressureLevel(std::optional<std::string_view> pressureText, std::string_view memInfoText);

// Tells its handler when the machine's memory pressure rises to warning or critical, as a
// memory-pressure source does. Registering a trigger on the PSI file needs privileges on the
// kernels we run on, so this polls the two files every few seconds on the clock's timer thread
// (procfs answers at once) and reports each rise; a fall is only remembered.
class MemoryPressureMonitor {
 public:
  using Handler = std::function<void(MemoryPressureLevel)>;
  // Reads the current level; the default reads the two files.
  using Reader = std::function<MemoryPressureLevel()>;

  static constexpr Clock::Duration pollInterval = std::chrono::seconds(5);

  MemoryPressureMonitor(Clock& clock, Reader reader = &MemoryPressureMonitor::readLevel);
  ~MemoryPressureMonitor();
  MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
  MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

  // Starts polling; `handler` runs on `queue`, which must outlive the monitor. Once only.
  void start(Executor& queue, Handler handler);
  // Stops polling; no handler is posted afterwards.
  void stop();

  static MemoryPressureLevel readLevel();

 private:
  struct State;
  static void schedulePoll(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace quorrel
