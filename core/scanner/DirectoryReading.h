#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/scanner/DirectoryPageToken.h"
#include "core/scanner/DirectoryReadResult.h"
#include "core/scanner/ScanIOResult.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// A page of a directory (as the value), or why there is none: timed out, cancelled, or refused
// because the reader was busy or no worker permit was free.
using DirectoryReadOutcome = ScanIOResult<DirectoryReadResult>;

// Lists directories one page at a time for the ordered enumerator. Each reader serves one read
// at a time and refuses a second concurrent one; every read holds a permit of the blocking-work
// executor while it blocks.
class DirectoryReading {
 public:
  virtual ~DirectoryReading() = default;

  // Blocks until the page, the reader's deadline or `stop`, never later. Without `continuation`
  // it starts listing `directory`; with it, it continues that listing (`directory` is then not
  // consulted). See readDirectoryPage for what a page holds.
  virtual DirectoryReadOutcome read(std::stop_token stop, const std::string& directory,
                                    std::shared_ptr<DirectoryPageToken> continuation) = 0;
};

// The fast reader for a volume known to be local; the timed reader with a 10-second inactivity
// deadline when the volume is not local or its locality is unknown.
std::unique_ptr<DirectoryReading> makeDirectoryReader(std::optional<bool> volumeIsLocal, Clock& clock = Clock::system());

}  // namespace quorrel
