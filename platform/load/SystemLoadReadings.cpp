/*
 * Reads processor time, CPU affinity, temperature and power profile from Linux system calls and
 * from text files whose paths the caller passes in. Small helpers take the first line of a file
 * and parse it strictly, and the public functions combine these into a reading. The list from
 * runnableCPUs() can be given to hostCPUTicks() to restrict its counts to those CPUs. Unreadable
 * input yields nothing, or the nominal state or false where the result is not optional.
 */
#include "platform/load/SystemLoadReadings.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace quorrel {

namespace load_detail {
namespace {

std::optional<std::string> firstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) {
    return std::nullopt;
  }
  return line;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "45000 " gives 45000 once trimmed, but "45000C" or an
  // empty text gives nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> readInteger(const std::filesystem::path& path) {
  const std::optional<std::string> line = firstLine(path);
  return line ? parseInteger(*line) : std::nullopt;
}

// The zone's temperature and the state its trip points put it in, or nothing when unreadable.
struct ZoneReading {
  std::int64_t temperature = 0;
  ThermalState state = ThermalState::nominal;
};

// A type not listed here, such as "active", counts as nominal, so passing such a trip does not
// raise the state.
ThermalState stateOfTrip(const std::string& type) {
  if (type == "critical") {
    return ThermalState::critical;
  }
  if (type == "hot") {
    return ThermalState::serious;
  }
  if (type == "passive") {
    return ThermalState::fair;
  }
  return ThermalState::nominal;
}

std::optional<ZoneReading> readZone(const std::filesystem::path& zone) {
  const std::optional<std::int64_t> temperature = readInteger(zone / "temp");
  if (!temperature) {
    return std::nullopt;
  }
  ZoneReading reading{.temperature = *temperature};
  for (int trip = 0;; ++trip) {
    const std::string prefix = "trip_point_" + std::to_string(trip);
    const std::optional<std::string> type = firstLine(zone / (prefix + "_type"));
    // Trips are numbered from 0, and the first missing type file ends the search.
    if (!type) {
      break;
    }
    const std::optional<std::int64_t> tripTemperature = readInteger(zone / (prefix + "_temp"));
    // Trips at or below zero, or without a readable temperature, are skipped. At 85000, with a
    // passive trip at 80000 and a critical one at 100000, the state is fair. Taking the maximum
    // makes the order of the trips irrelevant, and relies on ThermalState's values rising with
    // severity.
    if (tripTemperature && *tripTemperature > 0 && *temperature >= *tripTemperature) {
      reading.state = std::max(reading.state, stateOfTrip(*type));
    }
  }
  return reading;
}

// The ticks of one "cpu" or "cpuN" line after its label: user nice system idle iowait irq
// softirq, later columns (steal, guest) optional.
std::optional<HostCPUTicks> parseTicks(std::istringstream& fields) {
  std::vector<std::uint64_t> values;
  std::uint64_t value = 0;
  while (values.size() < 7 && fields >> value) {
    values.push_back(value);
  }
  if (values.size() < 4) {
    return std::nullopt;
  }
  values.resize(7, 0);
  auto cut = [](std::uint64_t ticks) { return static_cast<std::uint32_t>(ticks); };
  // The line "10 2 5 80 3 1 1" gives user 10, system 5+1+1=7, idle 80+3=83 and nice 2. Each sum
  // keeps its low 32 bits, so a large count wraps.
  return HostCPUTicks{.user = cut(values[0]),
                      .system = cut(values[2] + values[5] + values[6]),
                      .idle = cut(values[3] + values[4]),
                      .nice = cut(values[1])};
}

void addTicks(HostCPUTicks& sum, const HostCPUTicks& more) {
  sum.user += more.user;
  sum.system += more.system;
  sum.idle += more.idle;
  sum.nice += more.nice;
}

}  // namespace
}  // namespace load_detail

std::optional<double> SystemLoadReadings::processCPUSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) {
    return std::nullopt;
  }
  auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::optional<std::vector<int>> SystemLoadReadings::runnableCPUs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // Nothing means no narrowing: a mask covering 8 of 8 online CPUs gives nothing, one covering 4
  // of 8 gives those four numbers. A failed call is reported the same way.
  if (sched_getaffinity(0, sizeof(set), &set) != 0 || online <= 0 || CPU_COUNT(&set) >= online) {
    return std::nullopt;
  }
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) {
      cpus.push_back(cpu);
    }
  }
  return cpus;
}

std::optional<HostCPUTicks> SystemLoadReadings::hostCPUTicks(const std::string& procStatPath,
                                                             const std::optional<std::vector<int>>& cpus) {
  std::ifstream in(procStatPath);
  std::string line;
  if (!in || !std::getline(in, line)) {
    return std::nullopt;
  }
  std::istringstream aggregateFields(line);
  std::string label;
  aggregateFields >> label;
  if (label != "cpu") {
    return std::nullopt;
  }
  const std::optional<HostCPUTicks> aggregate = load_detail::parseTicks(aggregateFields);
  if (!aggregate || !cpus) {
    return aggregate;
  }
  HostCPUTicks sum;
  bool found = false;
  // The per-CPU lines directly follow the total, so the first line with another label ends the
  // loop.
  while (std::getline(in, line) && line.starts_with("cpu")) {
    int cpu = -1;
    const auto [end, error] = std::from_chars(line.data() + 3, line.data() + line.size(), cpu);
    if (error != std::errc() || std::ranges::find(*cpus, cpu) == cpus->end()) {
      continue;
    }
    std::istringstream fields(std::string(end, static_cast<const char*>(line.data() + line.size())));
    if (const std::optional<HostCPUTicks> ticks = load_detail::parseTicks(fields)) {
      load_detail::addTicks(sum, *ticks);
      found = true;
    }
  }
  // When none of the listed CPUs has a usable line, the host total stands in.
  return found ? sum : aggregate;
}

double SystemLoadReadings::hostTicksPerSecond() {
  // Asked of the system once, on the first call, and kept for the life of the process.
  static const double ticks = [] {
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? static_cast<double>(perSecond) : 100.0;  // the kernel's USER_HZ everywhere
  }();
  return ticks;
}

ThermalState SystemLoadReadings::thermalState(const std::string& thermalClassPath) {
  std::error_code error;
  std::optional<load_detail::ZoneReading> hottest;
  // Incremented with an error code: a zone vanishing mid-listing ends the listing, never throws.
  for (std::filesystem::directory_iterator entry(thermalClassPath, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (!entry->path().filename().string().starts_with("thermal_zone")) {
      continue;
    }
    const std::optional<load_detail::ZoneReading> zone = load_detail::readZone(entry->path());
    // Only the hottest zone's state counts, whatever trips a cooler zone has passed; of equal
    // temperatures the first listed stays.
    if (zone && (!hottest || zone->temperature > hottest->temperature)) {
      hottest = zone;
    }
  }
  return hottest ? hottest->state : ThermalState::nominal;
}

bool SystemLoadReadings::isLowPowerModeEnabled(const std::string& platformProfilePath) {
  const std::optional<std::string> line = load_detail::firstLine(platformProfilePath);
  return line && *line == "low-power";
}

}  // namespace quorrel
