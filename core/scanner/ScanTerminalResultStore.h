#pragma once

#include <mutex>
#include <optional>

#include "core/scanner/ScanTerminalResult.h"

namespace quorrel {

// Where a scan's producer leaves its terminal result for the consumer. The first stored result
// wins; later ones are ignored.
class ScanTerminalResultStore {
 public:
  void store(ScanTerminalResult result);
  std::optional<ScanTerminalResult> storedResult() const;

 private:
  mutable std::mutex mutex_;
  std::optional<ScanTerminalResult> storedResult_;
};

}  // namespace quorrel
