#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {

// The machine's cumulative CPU ticks per state, cut to 32 bits: consumers subtract two samples
// with wrap-around arithmetic, so the cut loses nothing between samples taken close together.
struct HostCPUTicks {
  std::uint32_t user = 0;
  std::uint32_t system = 0;
  std::uint32_t idle = 0;
  std::uint32_t nice = 0;

  bool operator==(const HostCPUTicks&) const = default;
};

// How hot the machine runs against the trip points its firmware declares.
enum class ThermalState : std::uint8_t { nominal = 0, fair = 1, serious = 2, critical = 3 };

// Cheap readings of how loaded the process and the machine are. A missing or garbled source
// gives an absent (or the calm) value, never an error: a reading only ever slows work down.
// The file arguments exist so that tests can point the parsers at fixtures.
class SystemLoadReadings {
 public:
  // User plus system CPU time of this process, in seconds (getrusage).
  static std::optional<double> processCPUSeconds();

  // The processors this process may run on, when its affinity leaves out some online ones;
  // absent when it may run on all of them or the affinity cannot be read.
  static std::optional<std::vector<int>> runnableCPUs();

  // The aggregate "cpu" line of /proc/stat, or, given `cpus`, the sum of their own "cpuN" lines
  // (the aggregate line when none of them is listed); iowait counts as idle, irq and softirq as
  // system.
  static std::optional<HostCPUTicks> hostCPUTicks(const std::string& procStatPath = "/proc/stat",
                                                  const std::optional<std::vector<int>>& cpus = std::nullopt);
  // The ticks those counters add per second of one processor's time.
  static double hostTicksPerSecond();

  // The hottest thermal zone against its own trip points: passive reached → fair, hot → serious,
  // critical → critical. No readable zones → nominal.
  static ThermalState thermalState(const std::string& thermalClassPath = "/sys/class/thermal");

  // On when the ACPI platform profile is "low-power".
  static bool isLowPowerModeEnabled(const std::string& platformProfilePath = "/sys/firmware/acpi/platform_profile");
};

}  // namespace quorrel
