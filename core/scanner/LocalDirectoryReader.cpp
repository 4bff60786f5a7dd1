#include "core/scanner/LocalDirectoryReader.h"

#include <utility>

namespace quorrel {

LocalDirectoryReader::LocalDirectoryReader(Clock& clock) : broker_(ScanIOPolicy::local(), clock) {}

DirectoryReadOutcome LocalDirectoryReader::read(std::stop_token stop, const std::string& directory,
                                                         std::shared_ptr<DirectoryPageToken> continuation) {
  // The operation owns copies: a cancelled read goes on after this call returned.
  return broker_.perform(std::move(stop),
                         [directory, continuation = std::move(continuation)](const ScanIOControl& control) mutable {
                           return readDirectoryPage(directory, std::move(continuation), control);
                         });
}

}  // namespace quorrel
