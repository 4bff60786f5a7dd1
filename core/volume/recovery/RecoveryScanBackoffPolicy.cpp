/*
 * Turns load readings into a pause for recovery scans. Two tick samples give a busy fraction;
 * loads, heat and low-power mode give a target level, and the policy moves its stored level
 * towards that target and looks up the delay. The policy takes no lock, so callers sharing one
 * must serialise their calls to it.
 */
#include "core/volume/recovery/RecoveryScanBackoffPolicy.h"

#include <algorithm>

namespace quorrel {

namespace backoff_detail {
namespace {

RecoveryScanThermalPressure pressureOf(ThermalState state) {
  switch (state) {
    case ThermalState::nominal:
      return RecoveryScanThermalPressure::nominal;
    case ThermalState::fair:
      return RecoveryScanThermalPressure::fair;
    case ThermalState::critical:
      return RecoveryScanThermalPressure::critical;
    case ThermalState::serious:
      break;
  }
  return RecoveryScanThermalPressure::serious;  // also any value outside the known ones
}

// The load is processor seconds per elapsed second, so it can exceed 1 on several cores: 1.6 gives
// level 4. Bounds are inclusive and tested from the highest down.
int processLevel(double load) {
  if (load >= 2.0) return 5;
  if (load >= 1.5) return 4;
  if (load >= 1.0) return 3;
  if (load >= 0.75) return 2;
  return 0;
}

// Takes a share from 0 to 1, so 0.93 gives level 5. The 0.98 bound appears again in record, where
// it skips the stepwise climb; change both together.
int hostLevel(double load) {
  if (load >= 0.98) return 6;
  if (load >= 0.92) return 5;
  if (load >= 0.85) return 4;
  if (load >= 0.75) return 2;
  return 0;
}

int thermalLevel(RecoveryScanThermalPressure pressure) {
  switch (pressure) {
    case RecoveryScanThermalPressure::nominal:
      return 0;
    case RecoveryScanThermalPressure::fair:
      return 2;
    case RecoveryScanThermalPressure::serious:
      return 5;
    case RecoveryScanThermalPressure::critical:
      return 6;
  }
  // Reached only by a value outside the enumerators, which weighs as much as serious.
  return 5;
}

}  // namespace
}  // namespace backoff_detail

RecoveryScanResourceCounters RecoveryScanResourceCounters::current(const ThreadCPUTally& pacedScans) {
  // The paced work first: read after the process's time, it could exceed what that holds of it.
  const double paced = pacedScans.seconds();
  // Only the processors the recovery could take from others count: work pinned elsewhere never
  // competes with it.
  return {.processCPUSeconds = SystemLoadReadings::processCPUSeconds(),
          .hostCPUTicks = SystemLoadReadings::hostCPUTicks("/proc/stat", SystemLoadReadings::runnableCPUs()),
          .thermalPressure = backoff_detail::pressureOf(SystemLoadReadings::thermalState()),
          .isLowPowerModeEnabled = SystemLoadReadings::isLowPowerModeEnabled(),
          .pacedScanCPUSeconds = paced};
}

// Own ticks leave the busy part but stay in the total: 60 busy and 40 idle ticks with 20 own ones
// give (60 - 20) / 100 = 0.4.
std::optional<double> busyFraction(const HostCPUTicks& now, const HostCPUTicks& previous, double ownTicks) {
  // Unsigned 32-bit subtraction is the wrap-around difference.
  const std::uint64_t user = static_cast<std::uint32_t>(now.user - previous.user);
  const std::uint64_t system = static_cast<std::uint32_t>(now.system - previous.system);
  const std::uint64_t idle = static_cast<std::uint32_t>(now.idle - previous.idle);
  const std::uint64_t nice = static_cast<std::uint32_t>(now.nice - previous.nice);
  // Summed in 64 bits, since the 32-bit differences together can pass 2^32.
  const std::uint64_t busy = user + system + nice;
  const std::uint64_t total = busy + idle;
  if (total == 0) {
    return std::nullopt;
  }
  // The clamp gives 0 when the own ticks exceed the busy ones; negative own ticks count as none.
  return std::clamp((static_cast<double>(busy) - std::max(ownTicks, 0.0)) / static_cast<double>(total), 0.0, 1.0);
}

// The strongest signal decides and signals do not add up: process load 1.2 (level 3) with host
// load 0.8 (level 2) gives 3. An absent load counts as 0.
int RecoveryScanBackoffPolicy::targetLevel(std::optional<double> processCPU, std::optional<double> hostCPU,
                                           RecoveryScanThermalPressure thermalPressure, bool lowPowerMode) {
  return std::max({processCPU ? backoff_detail::processLevel(*processCPU) : 0,
                   hostCPU ? backoff_detail::hostLevel(*hostCPU) : 0, backoff_detail::thermalLevel(thermalPressure),
                   lowPowerMode ? 1 : 0});
}

Clock::Duration RecoveryScanBackoffPolicy::record(std::optional<double> processCPU, std::optional<double> hostCPU,
                                                  RecoveryScanThermalPressure thermalPressure, bool lowPowerMode) {
  const int target = targetLevel(processCPU, hostCPU, thermalPressure, lowPowerMode);
  const int highest = static_cast<int>(delays.size()) - 1;
  if (thermalPressure == RecoveryScanThermalPressure::critical || (hostCPU && *hostCPU >= 0.98)) {
    level = highest;
    lowerPressureSampleCount = 0;
  } else if (thermalPressure == RecoveryScanThermalPressure::serious) {
    // Lifts a lower level to 5 at once but leaves 6 alone, and the reset count keeps the level
    // from falling while the heat lasts.
    level = std::max(level, 5);
    lowerPressureSampleCount = 0;
  } else if (level < target) {
    // The target is at most 5 here, because whatever yields 6 took the first branch, so the step
    // stays within the delays.
    ++level;
    lowerPressureSampleCount = 0;
  } else if (target < level) {
    // Falling from level 3 to a target of 0 takes six calmer samples; one sample at or above the
    // current level restarts the count.
    if (++lowerPressureSampleCount == 2) {
      --level;
      lowerPressureSampleCount = 0;
    }
  } else {
    lowerPressureSampleCount = 0;
  }
  return delays[static_cast<std::size_t>(level)];
}

}  // namespace quorrel
