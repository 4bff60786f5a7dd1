#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/scanner/records/ScanEventBufferMetrics.h"
#include "core/scanner/ScanEventBufferMetricsStore.h"
#include "core/volume/records/ScanEventBufferDiagnosticKind.h"
#include "core/volume/records/ScanEventBufferDiagnosticState.h"
#include "core/volume/records/ScanEventBufferDiagnostics.h"
#include "platform/dispatch/Clock.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// A volume's record of the event buffer of its running scan, and of the last one that ended.
// A scan begins a record when its stream records metrics and finishes it with the identifier it
// was given, so a late finish of a scan that a newer one replaced changes nothing. An ended
// record keeps only values: the buffer and its metrics can go as soon as the scan ends.
//
// Callable from any thread. Sampling takes the metrics store's lock inside this store's lock,
// always in that order, and the buffer takes only the metrics lock, so they cannot deadlock.
class VolumeScanBufferDiagnosticsStore {
 public:
  explicit VolumeScanBufferDiagnosticsStore(Clock& clock = Clock::system());

  // Starts the record of a scan whose stream records metrics (`metricsStore` is never null),
  // replacing, without an ended record, any that is still active.
  Uuid begin(ScanEventBufferDiagnosticKind kind, std::shared_ptr<ScanEventBufferMetricsStore> metricsStore);

  // Ends the active record when `identifier` names it; nothing otherwise, or without one.
  void finish(std::optional<Uuid> identifier, ScanEventBufferDiagnosticState state);

  // The active record as of `at`, else the ended one, else nothing.
  std::optional<ScanEventBufferDiagnostics> diagnostics(Clock::TimePoint at) const;

 private:
  struct Active {
    Uuid identifier;
    std::uint64_t generation = 0;
    ScanEventBufferDiagnosticKind kind;
    Clock::TimePoint startedAt;
    std::shared_ptr<ScanEventBufferMetricsStore> metricsStore;
  };
  struct Terminal {
    Uuid identifier;
    std::uint64_t generation = 0;
    ScanEventBufferDiagnosticKind kind;
    ScanEventBufferDiagnosticState state;
    Clock::TimePoint startedAt;
    Clock::TimePoint finishedAt;
    ScanEventBufferMetrics metrics;  // the final sample, nothing queued or waiting
    Clock::Duration sampleAgeAtFinish;
  };
  struct State {
    std::uint64_t nextGeneration = 0;  // the generation of the last record begun
    std::optional<Active> active;
    std::optional<Terminal> terminal;
  };

  Clock& clock_;
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace quorrel
