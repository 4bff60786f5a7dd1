#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandError.h"

namespace quorrel {

// Where the query document comes from: a file path exactly as typed, or standard input.
struct QuorrelCLIQueryFileSource {
  std::string path;
  friend bool operator==(const QuorrelCLIQueryFileSource&, const QuorrelCLIQueryFileSource&) = default;
};
struct QuorrelCLIQueryStandardInput {
  friend bool operator==(const QuorrelCLIQueryStandardInput&, const QuorrelCLIQueryStandardInput&) = default;
};
using QuorrelCLIQuerySource = std::variant<QuorrelCLIQueryFileSource, QuorrelCLIQueryStandardInput>;

// The document's bytes, or why they could not be read (QuorrelCLIQueryCommandError::inputUnreadable()
// when the reader has nothing finer to say).
using QuorrelCLIQueryReader =
    std::function<std::expected<std::string, QuorrelCLIQueryCommandError>(const QuorrelCLIQuerySource&)>;

struct QuorrelCLIParsedQueryCommand {
  std::string rootPath;  // as typed
  InvestigationQuery query;  // the document with --limit and --files-only applied
  friend bool operator==(const QuorrelCLIParsedQueryCommand&, const QuorrelCLIParsedQueryCommand&) = default;
};

// Turns the words after `query` (or `find`) into a scan root and a validated query. The reader is
// called at most once, and only when the words are complete; nothing is sent on an error.
namespace QuorrelCLIQueryCommandParser {

std::expected<QuorrelCLIParsedQueryCommand, QuorrelCLIQueryCommandError> parse(std::span<const std::string> words,
                                                                              const QuorrelCLIQueryReader& reader);

}  // namespace QuorrelCLIQueryCommandParser
}  // namespace quorrel
