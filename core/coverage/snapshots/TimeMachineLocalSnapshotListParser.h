#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Reads the Time Machine tool's list of local snapshots: a "Snapshots for disk ..." header, then
// one snapshot name per line. Blank lines and the blanks around each line are ignored.
struct TimeMachineLocalSnapshotListParser {
  enum class ParseErrorCode { invalidLine, missingHeader };

  // `line` is the trimmed offending line of invalidLine.
  struct ParseError {
    ParseErrorCode code = ParseErrorCode::missingHeader;
    std::string line;

    std::string_view codeText() const noexcept;
    std::string message() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;
  };

  // The names listed (repeats collapse; a header alone gives none). Every name must be a Time
  // Machine local snapshot name with a real date; the first line that is not ends the parse.
  static std::expected<std::set<std::string>, ParseError> parse(std::string_view text);
};

template <>
struct RawValueNames<TimeMachineLocalSnapshotListParser::ParseErrorCode> {
  static constexpr std::array<std::string_view, 2> names{"invalid_line", "missing_header"};
};

}  // namespace quorrel
