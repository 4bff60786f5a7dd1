#pragma once

#include <memory>
#include <optional>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/records/ScanEventBufferMetrics.h"
#include "core/scanner/ScanEventBufferMetricsStore.h"
#include "core/scanner/ScanEventIterator.h"
#include "core/scanner/ScanEventStreamLifetime.h"
#include "core/scanner/ScanTerminalResult.h"
#include "core/scanner/ScanTerminalResultStore.h"

namespace quorrel {

// One scan's events for its one consumer, with the terminal result kept beside them and,
// optionally, the buffer's metrics. Read it with makeIterator() until nothing comes, then read
// terminalResult().
struct ScanEventStream {
  std::shared_ptr<BoundedScanEventBuffer> buffer;
  std::shared_ptr<ScanEventStreamLifetime> lifetime;
  std::shared_ptr<ScanEventBufferMetricsStore> metricsStore;  // the same object the buffer updates, if any
  std::shared_ptr<ScanTerminalResultStore> terminalResultStore;
  std::shared_ptr<RecoveryScanThrottle> recoveryThrottle;  // paces batches when set

  ScanEventIterator makeIterator() const { return lifetime->claimIterator(recoveryThrottle); }

  std::optional<ScanTerminalResult> terminalResult() const { return terminalResultStore->storedResult(); }

  std::optional<ScanEventBufferMetrics> bufferMetrics() const {
    return metricsStore ? std::optional(metricsStore->metrics()) : std::nullopt;
  }
};

}  // namespace quorrel
