/*
 * Turns command words and a JSON document into a root path and a checked query. parse() first
 * collects the words, then fetches the document through the caller's reader, checks its size,
 * decodes it, applies the command-line overrides and validates the outcome. Each stage returns at
 * its first error, so later stages can rely on earlier ones. The overrides must come before the
 * final checks, which judge the query as it will be sent.
 */
#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"

namespace quorrel::QuorrelCLIQueryCommandParser {
namespace {

using Code = QuorrelCLIQueryCommandError::Code;
using Failure = std::unexpected<QuorrelCLIQueryCommandError>;
namespace Contract = QuorrelCLIInvestigationQueryContract;

// An empty optional means the option has not been seen, which is how readWords() detects a repeat.
// `filesOnly` keeps no such trace, so repeating that flag is harmless.
struct QueryWords {
  std::optional<std::string> rootPath;
  std::optional<QuorrelCLIQuerySource> source;
  std::optional<std::int64_t> limit;
  bool filesOnly = false;
};

Failure queryFailure(Code code, std::string message) { return Failure(QuorrelCLIQueryCommandError{code, std::move(message)}); }

// An optional sign and one or more ASCII digits, within 64 bits; nothing else.
std::optional<std::int64_t> decimalInteger(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  // Catches both an empty word and a sign with no digits after it.
  if (word.empty()) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  for (char digit : word) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    // Leaves room for a digit of 9, so the next step cannot wrap. Whatever is refused here would
    // be far above the signed range anyway.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 9223372036854775808 is accepted only with a minus
  // sign.
  if (magnitude > largest + (negative ? 1 : 0)) {
    return std::nullopt;
  }
  // Subtracting in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude has
  // no positive signed form to negate.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string limitRangeMessage() {
  return "--limit must be an integer from 1 through " + std::to_string(Contract::maximumLimit);
}

// Reads the words into `words`; the returned error is the first offending word's.
std::optional<QuorrelCLIQueryCommandError> readWords(std::span<const std::string> list, QueryWords& words) {
  for (std::size_t index = 0; index < list.size(); ++index) {
    const std::string& word = list[index];
    // The following word is taken as the value whatever it looks like: "--root --stdin" names a
    // root called "--stdin" and leaves the source unset.
    const std::string* next = index + 1 < list.size() ? &list[index + 1] : nullptr;
    if (word == "--root") {
      // Repeats are tested before the value, so a second --root at the end of the line is reported
      // as a duplicate, not as a missing value.
      if (words.rootPath) return QuorrelCLIQueryCommandError{Code::duplicateRoot, "--root may be specified only once"};
      if (!next) return QuorrelCLIQueryCommandError{Code::missingOptionValue, "--root requires an active scan root path"};
      if (next->empty()) return QuorrelCLIQueryCommandError{Code::missingRoot, "--root cannot be empty"};
      words.rootPath = *next;
      // Steps over the value, which would otherwise be read as an option of its own.
      ++index;
    } else if (word == "--file") {
      // Both sources share one field, so --file together with --stdin is refused just like either
      // one given twice.
      if (words.source) return QuorrelCLIQueryCommandError{Code::duplicateQuerySource, "specify exactly one of --file or --stdin"};
      if (!next) return QuorrelCLIQueryCommandError{Code::missingOptionValue, "--file requires a query JSON path"};
      if (next->empty()) return QuorrelCLIQueryCommandError{Code::missingOptionValue, "--file requires a non-empty query JSON path"};
      words.source = QuorrelCLIQueryFileSource{*next};
      ++index;
    } else if (word == "--stdin") {
      if (words.source) return QuorrelCLIQueryCommandError{Code::duplicateQuerySource, "specify exactly one of --file or --stdin"};
      words.source = QuorrelCLIQueryStandardInput{};
    } else if (word == "--limit") {
      if (words.limit) return QuorrelCLIQueryCommandError{Code::invalidLimit, "--limit may be specified only once"};
      if (!next) return QuorrelCLIQueryCommandError{Code::missingOptionValue, "--limit requires an integer"};
      const auto limit = decimalInteger(*next);
      if (!limit || *limit < 1 || *limit > Contract::maximumLimit) {
        return QuorrelCLIQueryCommandError{Code::invalidLimit, limitRangeMessage()};
      }
      words.limit = *limit;
      ++index;
    } else if (word == "--files-only") {
      words.filesOnly = true;
    } else {
      return QuorrelCLIQueryCommandError{Code::unknownOption, "unknown query option '" + word + "'"};
    }
  }
  return std::nullopt;
}

std::expected<std::string, QuorrelCLIQueryCommandError> readDocument(const QuorrelCLIQueryReader& reader,
                                                                     const QuorrelCLIQuerySource& source) {
  // A reader may throw instead of returning an error. Even an empty std::function ends up here, as
  // its std::bad_function_call derives from std::exception.
  try {
    return reader(source);
  } catch (const std::exception&) {
    return std::unexpected(QuorrelCLIQueryCommandError::inputUnreadable());
  }
}

void restrictToFiles(InvestigationQuery& query) {
  auto files = InvestigationFilter::matching(InvestigationPredicate{InvestigationPredicate::NodeKinds{{NodeKind::file}}});
  if (query.include) {
    // An existing filter is combined with the file condition, not replaced, so the document's own
    // restrictions still apply.
    query.include = InvestigationFilter::all({std::move(*query.include), std::move(files)});
  } else {
    query.include = std::move(files);
  }
}

// Lists every error as field:code, joined by commas without spaces, in the order the validator
// gave them.
std::string validationMessage(const std::vector<InvestigationQueryValidationError>& errors) {
  std::string items;
  for (const auto& error : errors) {
    if (!items.empty()) {
      items += ',';
    }
    items += error.field + ":" + std::string(rawValue(error.code));
  }
  return "query validation failed (" + items + ")";
}

}  // namespace

std::expected<QuorrelCLIParsedQueryCommand, QuorrelCLIQueryCommandError> parse(std::span<const std::string> list,
                                                                              const QuorrelCLIQueryReader& reader) {
  QueryWords words;
  if (auto wordError = readWords(list, words)) {
    return std::unexpected(std::move(*wordError));
  }
  if (!words.rootPath) {
    return queryFailure(Code::missingRoot, "query requires --root PATH for an active Quorrel scan");
  }
  if (!words.source) {
    return queryFailure(Code::missingQuerySource, "query requires exactly one of --file QUERY.json or --stdin");
  }
  auto document = readDocument(reader, *words.source);
  if (!document) {
    return std::unexpected(std::move(document.error()));
  }
  // The limit is inclusive and counts bytes: 49152 pass and 49153 do not. Checking here spares the
  // decoder an oversized document.
  if (document->size() > Contract::maximumInputBytes) {
    return queryFailure(Code::inputTooLarge,
                        "query JSON exceeds the " + std::to_string(Contract::maximumInputBytes) + "-byte limit");
  }
  auto query = InvestigationQuery::fromJsonText(*document);
  if (!query) {
    return queryFailure(Code::invalidJSON, "query input must be valid InvestigationQuery JSON");
  }
  // Replaces the document's own number before it is checked, so a document asking for 20000 passes
  // with --limit 50.
  if (words.limit) {
    query->maximumResults = *words.limit;
  }
  if (words.filesOnly) {
    restrictToFiles(*query);
  }
  // A limit from the words is already in range, so this can refuse only the document's number.
  // Standing before the validation, it reports invalidLimit even if the query has other errors
  // too.
  if (query->maximumResults > Contract::maximumLimit) {
    return queryFailure(Code::invalidLimit, "maximumResults must not exceed " + std::to_string(Contract::maximumLimit) +
                                                " for CLI queries");
  }
  if (const auto errors = query->validationErrors(); !errors.empty()) {
    return queryFailure(Code::invalidQuery, validationMessage(errors));
  }
  return QuorrelCLIParsedQueryCommand{std::move(*words.rootPath), std::move(*query)};
}

}  // namespace quorrel::QuorrelCLIQueryCommandParser
