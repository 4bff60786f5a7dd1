#include "core/scanner/DirectoryReading.h"

#include "core/scanner/FastFoundationDirectoryReader.h"
#include "core/scanner/TimedFoundationDirectoryReader.h"

namespace quorrel {

std::unique_ptr<DirectoryReading> makeDirectoryReader(std::optional<bool> volumeIsLocal) {
  if (volumeIsLocal.value_or(false)) {
    return std::make_unique<FastFoundationDirectoryReader>();
  }
  return std::make_unique<TimedFoundationDirectoryReader>();
}

}  // namespace quorrel
