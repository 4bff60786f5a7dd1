#include "core/scanner/DirectoryReading.h"

#include "core/scanner/FastFoundationDirectoryReader.h"
#include "core/scanner/TimedFoundationDirectoryReader.h"

namespace quorrel {

std::unique_ptr<DirectoryReading> makeDirectoryReader(std::optional<bool> volumeIsLocal, Clock& clock) {
  if (volumeIsLocal.value_or(false)) {
    return std::make_unique<FastFoundationDirectoryReader>(clock);
  }
  return std::make_unique<TimedFoundationDirectoryReader>(TimedFoundationDirectoryReader::defaultInactivityTimeoutSeconds,
                                                          nullptr, clock);
}

}  // namespace quorrel
