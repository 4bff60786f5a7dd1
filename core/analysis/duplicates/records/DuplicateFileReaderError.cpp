/*
 * Maps each reader error to a fixed English sentence. The views point at string literals, so
 * callers may keep them for as long as they like.
 */
#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"

namespace quorrel {

std::string_view describe(DuplicateFileReaderError error) noexcept {
  switch (error) {
    case DuplicateFileReaderError::metadataUnavailable:
      return "The file could not be read, or it is no longer the file that was observed.";
    case DuplicateFileReaderError::notRegularFile:
      return "The item is not a regular file.";
    case DuplicateFileReaderError::invalidLogicalSize:
      return "The file size, range, sample size or buffer size is not usable.";
    case DuplicateFileReaderError::unexpectedEndOfFile:
      return "The file ended before the requested bytes were read.";
    case DuplicateFileReaderError::cancelled:
      return "Reading the file was cancelled.";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast. Without a default
  // label, compilers can warn when a new case is not handled.
  return "The file could not be read.";
}

}  // namespace quorrel
