/*
 * Runs each directory listing through a broker that bounds its inactivity, and hands the broker's
 * outcome back unchanged.
 */
#include "core/scanner/TimedDirectoryReader.h"

#include <utility>

namespace quorrel {

// An empty operation, as the default argument gives, is replaced by readDirectoryPage, so read()
// has something to call in either case. The timeout passes through protectedTimeout before the
// broker sees it.
TimedDirectoryReader::TimedDirectoryReader(double inactivityTimeoutSeconds, ListingOperation listingOperation,
                                           Clock& clock)
    : listingOperation_(listingOperation ? std::move(listingOperation) : ListingOperation(readDirectoryPage)),
      broker_(ScanIOPolicy::protectedTimeout(inactivityTimeoutSeconds), clock) {}

DirectoryReadOutcome TimedDirectoryReader::read(std::stop_token stop, const std::string& directory,
                                                std::shared_ptr<DirectoryPageToken> continuation) {
  // The operation owns copies: an abandoned read goes on after this call returned.
  return broker_.perform(std::move(stop), [listing = listingOperation_, directory,
                                           continuation = std::move(continuation)](const ScanIOControl& control) mutable {
    return listing(directory, std::move(continuation), control);
  });
}

}  // namespace quorrel
