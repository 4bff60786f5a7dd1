/*
 * Keeps one active and one ended record of a scan's event buffer and turns the one that applies
 * into diagnostics on request. begin hands out an identifier that finish must present; finish
 * samples the metrics a last time, stores them as plain values and lets go of the shared metrics
 * store. The records are read and changed under one mutex.
 */
#include "core/volume/diagnostics/VolumeScanBufferDiagnosticsStore.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

double seconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

// The metrics as of `at`. The buffer reads its clock before it takes the metrics lock, so its last
// update may carry an instant just after `at`; the age is then 0, not negative.
ScanEventBufferMetricsStore::State::Sample sampleAt(const ScanEventBufferMetricsStore& store, Clock::TimePoint at) {
  auto sample = store.sample(at);
  sample.age = std::max(sample.age, Clock::Duration::zero());
  return sample;
}

}  // namespace

VolumeScanBufferDiagnosticsStore::VolumeScanBufferDiagnosticsStore(Clock& clock) : clock_(clock) {}

Uuid VolumeScanBufferDiagnosticsStore::begin(ScanEventBufferDiagnosticKind kind,
                                             std::shared_ptr<ScanEventBufferMetricsStore> metricsStore) {
  // Checked before the state changes, because finish and diagnostics dereference the pointer
  // without a test.
  requireInvariant(metricsStore != nullptr, "a scan-buffer record began without the scan's metrics store");
  // Declared before the lock guard and so destroyed after it: if this holds the last reference to
  // a metrics store, the store's destructor runs without the mutex held.
  std::optional<Active> replaced;  // released after the lock
  std::lock_guard lock(mutex_);
  ++state_.nextGeneration;
  const Uuid identifier = Uuid::random();
  replaced = std::exchange(state_.active,
                           Active{identifier, state_.nextGeneration, kind, clock_.now(), std::move(metricsStore)});
  return identifier;
}

void VolumeScanBufferDiagnosticsStore::finish(std::optional<Uuid> identifier, ScanEventBufferDiagnosticState state) {
  if (!identifier) {
    return;
  }
  const Clock::TimePoint finishedAt = clock_.now();
  std::optional<Active> ended;  // released after the lock
  std::lock_guard lock(mutex_);
  // This also makes a second finish with the same identifier do nothing, so the first end state
  // given stands.
  if (!state_.active || state_.active->identifier != *identifier) {
    return;
  }
  const Active& active = *state_.active;
  auto sample = sampleAt(*active.metricsStore, finishedAt);
  sample.metrics.currentDepth = 0;
  sample.metrics.currentWaitingProducerCount = 0;
  state_.terminal = Terminal{active.identifier, active.generation, active.kind,    state,
                             active.startedAt,  finishedAt,        sample.metrics, sample.age};
  // active refers into this optional, so it is emptied only after the ended record has been copied
  // from it.
  ended = std::exchange(state_.active, std::nullopt);
}

std::optional<ScanEventBufferDiagnostics> VolumeScanBufferDiagnosticsStore::diagnostics(Clock::TimePoint at) const {
  std::lock_guard lock(mutex_);
  // The active record is tried first: begin leaves the earlier ended record in place, and it stays
  // hidden until the next effective finish overwrites it.
  if (const auto& active = state_.active) {
    const auto sample = sampleAt(*active->metricsStore, at);
    return ScanEventBufferDiagnostics{active->identifier,
                                      active->generation,
                                      active->kind,
                                      ScanEventBufferDiagnosticState::active,
                                      seconds(at - active->startedAt),
                                      seconds(sample.age),
                                      0,
                                      false,
                                      sample.metrics};
  }
  if (const auto& terminal = state_.terminal) {
    // The scan age is fixed at the end while staleness keeps growing: started at 10 s, finished at
    // 25 s and asked at 31 s, the record gives 15 and 6.
    return ScanEventBufferDiagnostics{terminal->identifier,
                                      terminal->generation,
                                      terminal->kind,
                                      terminal->state,
                                      seconds(terminal->finishedAt - terminal->startedAt),
                                      seconds(terminal->sampleAgeAtFinish),
                                      seconds(at - terminal->finishedAt),
                                      true,
                                      terminal->metrics};
  }
  return std::nullopt;
}

}  // namespace quorrel
