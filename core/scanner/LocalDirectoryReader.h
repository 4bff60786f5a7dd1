#pragma once

#include "core/scanner/DirectoryReading.h"
#include "core/scanner/ScanIOBroker.h"

namespace quorrel {

// Reads pages through a broker without a deadline: for local volumes, where a listing does not
// hang, yet reads stay bounded by the blocking-work permits, one at a time and cancellable.
class LocalDirectoryReader final : public DirectoryReading {
 public:
  explicit LocalDirectoryReader(Clock& clock = Clock::system());

  DirectoryReadOutcome read(std::stop_token stop, const std::string& directory,
                            std::shared_ptr<DirectoryPageToken> continuation) override;

 private:
  ScanIOBroker broker_;
};

}  // namespace quorrel
