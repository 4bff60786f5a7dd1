#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a run counted as skipped or uncertain. The order is that of a coverage record's issues. The
// engine carries no text for these: the app and the command-line service word them.
enum class DuplicateAnalysisIssueCode {
  metadataUnreadable,               // a file's metadata could not be read
  notRegularFile,                   // an indexed file is no longer a regular file
  offlinePlaceholder,               // a file's content is not local
  unknownResidency,                 // whether a file's content is local could not be decided
  partialReadFailed,                // reading a sample range failed
  fullReadFailed,                   // reading a verification range failed
  changedDuringRead,                // a file changed while the engine looked at it
  candidateLimitReached,            // an object was refused: too many objects
  candidatePathMemoryLimitReached,  // an object was refused: its path did not fit the budget
  resultLimitReached,               // groups left out of the result (counts the groups)
  pathLimitReached,                 // an object was seen at more paths than are kept
  resultPathMemoryLimitReached,     // a result path was not kept: the budget was spent
  filesystemBoundarySkipped,        // a file lies on another device than its root
  rootFilesystemUnavailable,        // a root could not be analysed at all
  arithmeticOverflow,               // a byte sum overflowed and was clamped
};

template <>
struct RawValueNames<DuplicateAnalysisIssueCode> {
  static constexpr std::array<std::string_view, 15> names{
      "metadataUnreadable",
      "notRegularFile",
      "offlinePlaceholder",
      "unknownResidency",
      "partialReadFailed",
      "fullReadFailed",
      "changedDuringRead",
      "candidateLimitReached",
      "candidatePathMemoryLimitReached",
      "resultLimitReached",
      "pathLimitReached",
      "resultPathMemoryLimitReached",
      "filesystemBoundarySkipped",
      "rootFilesystemUnavailable",
      "arithmeticOverflow",
  };
};

}  // namespace quorrel
