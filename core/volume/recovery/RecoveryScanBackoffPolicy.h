#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/dispatch/Clock.h"
#include "platform/load/SystemLoadReadings.h"
#include "platform/load/ThreadCPUTally.h"

namespace quorrel {

enum class RecoveryScanThermalPressure : std::uint8_t { nominal, fair, serious, critical };

// One sample of the signals the recovery throttle weighs; absent loads are unreadable ones.
struct RecoveryScanResourceCounters {
  std::optional<double> processCPUSeconds = std::nullopt;
  std::optional<HostCPUTicks> hostCPUTicks = std::nullopt;  // of the processors the process may run on
  RecoveryScanThermalPressure thermalPressure = RecoveryScanThermalPressure::nominal;
  bool isLowPowerModeEnabled = false;
  // What the paced scans' own threads took of the processor time so far: left out of both loads.
  double pacedScanCPUSeconds = 0;

  // Reads every signal now.
  static RecoveryScanResourceCounters current(const ThreadCPUTally& pacedScans);
};

// The busy share of the host's CPU ticks since `previous`, from 0 to 1, leaving out `ownTicks`
// of them (work that is not to count as the host's); absent when no tick passed. Counters may
// wrap around 2^32 between the two samples.
std::optional<double> busyFraction(const HostCPUTicks& now, const HostCPUTicks& previous, double ownTicks = 0);

// The throttle's memory of pressure: a level from 0 (no pause) to 6 (500 ms per batch) that
// climbs one step per sample towards the pressure seen, jumps at once for heat or a saturated
// host, and falls one step per two calmer samples in a row.
struct RecoveryScanBackoffPolicy {
  static constexpr std::array<Clock::Duration, 7> delays = {
      std::chrono::milliseconds(0),   std::chrono::milliseconds(5),   std::chrono::milliseconds(15),
      std::chrono::milliseconds(40),  std::chrono::milliseconds(100), std::chrono::milliseconds(250),
      std::chrono::milliseconds(500)};

  int level = 0;
  int lowerPressureSampleCount = 0;

  static int targetLevel(std::optional<double> processCPU, std::optional<double> hostCPU,
                         RecoveryScanThermalPressure thermalPressure, bool lowPowerMode);

  // Moves the level for one sample; returns the new level's delay.
  Clock::Duration record(std::optional<double> processCPU, std::optional<double> hostCPU,
                         RecoveryScanThermalPressure thermalPressure, bool lowPowerMode);

  bool operator==(const RecoveryScanBackoffPolicy&) const = default;
};

}  // namespace quorrel
