#pragma once

#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a duplicate reader could not answer. The engine turns these into issue counts, so they
// carry no system error text; the raw values are the case names, as the engine's codes are.
enum class DuplicateFileReaderError {
  // A stat, open, read, seek or extent query failed or answered the impossible; an opened file no
  // longer matches its observation; the path is not below its access root.
  metadataUnavailable,
  notRegularFile,       // not a regular file, or the path to open is the access root itself
  invalidLogicalSize,   // a negative size; an unusable range, sample size or buffer size
  unexpectedEndOfFile,  // a read returned nothing before the range was read
  cancelled,            // the caller's cancellation check answered true
};

template <>
struct RawValueNames<DuplicateFileReaderError> {
  static constexpr std::array<std::string_view, 5> names{
      "metadataUnavailable", "notRegularFile", "invalidLogicalSize", "unexpectedEndOfFile", "cancelled",
  };
};

// A sentence for logs and developers, e.g. "The file ended before the requested bytes were read."
std::string_view describe(DuplicateFileReaderError error) noexcept;

}  // namespace quorrel
