/*
 * Chooses the directory reader for a volume, by whether it is known to be local.
 */
#include "core/scanner/DirectoryReading.h"

#include "core/scanner/LocalDirectoryReader.h"
#include "core/scanner/TimedDirectoryReader.h"

namespace quorrel {

std::unique_ptr<DirectoryReading> makeDirectoryReader(std::optional<bool> volumeIsLocal, Clock& clock) {
  // An empty optional counts as false, so unknown locality gets the reader with a deadline.
  if (volumeIsLocal.value_or(false)) {
    return std::make_unique<LocalDirectoryReader>(clock);
  }
  return std::make_unique<TimedDirectoryReader>(TimedDirectoryReader::defaultInactivityTimeoutSeconds, nullptr,
                                                clock);
}

}  // namespace quorrel
