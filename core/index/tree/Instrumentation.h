#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorrel {

// The core's profiling facility: named spans that mark a piece of work for profiling (the name
// says which work, such as "layout.treemap"), two switches read from the environment that say
// whether profiling, and its detail, are wanted, and a process-wide aggregator for per-span
// statistics. No span is timed or recorded: a span runs its work and returns its result unchanged,
// and the aggregator is never fed.
struct Instrumentation {
  // The statistics of one span name.
  struct SpanReport {
    std::string name;
    std::int64_t count = 0;
    std::chrono::nanoseconds total{};
    std::chrono::nanoseconds min{};
    std::chrono::nanoseconds max{};
    std::chrono::nanoseconds mean{};
    std::chrono::nanoseconds p50{};
    std::chrono::nanoseconds p95{};

    friend bool operator==(const SpanReport&, const SpanReport&) = default;
  };

  // QUORREL_PROFILE: on for "1" or, ignoring case, "true"; read once per process.
  static bool isProfilingEnabled();

  // Runs `body` once and returns what it returns (exceptions pass through).
  template <typename Body>
  static decltype(auto) span([[maybe_unused]] std::string_view name, Body&& body) {
    return std::forward<Body>(body)();
  }
};

struct InstrumentationFlags {
  // QUORREL_PROFILE_DETAIL, by the same rule.
  static bool isDetailEnabled();
};

// Holds per-span statistics under its lock; nothing feeds or reads it.
class InstrumentationAggregator {
 public:
  struct Accumulator {
    std::int64_t count = 0;
    std::chrono::nanoseconds total{};
    std::chrono::nanoseconds min{};
    std::chrono::nanoseconds max{};
    std::vector<std::chrono::nanoseconds> percentileSamples;
  };

  static InstrumentationAggregator& shared();

  std::mutex lock;
  std::unordered_map<std::string, Accumulator> accumulators;
};

}  // namespace quorrel
