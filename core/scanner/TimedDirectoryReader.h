#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/scanner/DirectoryReading.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// Reads pages under an inactivity deadline, measured from the start of a read and pushed out by
// every entry: a read that spends that long before its first entry, between two entries or in
// one lstat is abandoned (it keeps its worker permit until the listing call really returns) and
// the next read runs beside it. A read that keeps producing entries is never cut short.
class TimedDirectoryReader final : public DirectoryReading {
 public:
  static constexpr double defaultInactivityTimeoutSeconds = 10.0;

  // What a read runs; readDirectoryPage unless a test hands in its own.
  using ListingOperation = std::function<DirectoryReadResult(
      const std::string& directory, std::shared_ptr<DirectoryPageToken> continuation, const ScanIOControl& control)>;

  // The timeout is raised to at least a millisecond.
  explicit TimedDirectoryReader(double inactivityTimeoutSeconds = defaultInactivityTimeoutSeconds,
                                ListingOperation listingOperation = nullptr, Clock& clock = Clock::system());

  DirectoryReadOutcome read(std::stop_token stop, const std::string& directory,
                            std::shared_ptr<DirectoryPageToken> continuation) override;

 private:
  ListingOperation listingOperation_;
  ScanIOBroker broker_;
};

}  // namespace quorrel
