#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why the words of a `query` command, or the document they name, cannot become a request.
struct QuorrelCLIQueryCommandError {
  // In published order: the command schema lists the input error codes from it.
  enum class Code {
    missingRoot,
    duplicateRoot,
    missingQuerySource,
    duplicateQuerySource,
    missingOptionValue,
    invalidLimit,
    unknownOption,
    inputUnreadable,
    inputTooLarge,
    invalidJSON,
    invalidQuery,
  };

  Code code = Code::missingRoot;
  std::string message;

  // What a document reader reports when it could not read, without a finer error of its own.
  static QuorrelCLIQueryCommandError inputUnreadable() { return {Code::inputUnreadable, "could not read query JSON input"}; }

  friend bool operator==(const QuorrelCLIQueryCommandError&, const QuorrelCLIQueryCommandError&) = default;
};

template <>
struct RawValueNames<QuorrelCLIQueryCommandError::Code> {
  static constexpr std::array<std::string_view, 11> names{
      "missing_root",         "duplicate_root",          "missing_query_source",   "duplicate_query_source",
      "missing_option_value", "invalid_query_limit",     "unknown_query_option",   "query_input_unreadable",
      "query_input_too_large", "invalid_query_json",     "invalid_query",
  };
};

}  // namespace quorrel
