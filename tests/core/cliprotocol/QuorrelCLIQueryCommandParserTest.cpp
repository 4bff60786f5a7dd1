/*
 * Checks how the words after the query command and a JSON query document become a root path and a
 * query, or one error with a fixed code and sentence. parseWithDocument() stands in for file and
 * standard input: it hands the parser a reader that returns a given text and records how often it
 * was called and for which source. The word tests rely on that count to show that faulty options
 * are refused before any input is read. Later tests vary the document, let the reader fail, and
 * check the codes' raw values.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/cliprotocol/QuorrelCLIQueryCommandParser.h"

namespace quorrel {
namespace {

using CommandCode = QuorrelCLIQueryCommandError::Code;

// Keeps the parser's answer next to what its reader saw. source stays empty when the reader was
// not called, and otherwise holds the last source asked for.
struct ParseCall {
  std::expected<QuorrelCLIParsedQueryCommand, QuorrelCLIQueryCommandError> result;
  int reads = 0;
  std::optional<QuorrelCLIQuerySource> source;
};

// The default document "{}" is a valid query with all settings at their defaults, so tests about
// words need not supply one.
ParseCall parseWithDocument(std::vector<std::string> words, std::string document = "{}") {
  ParseCall call;
  // The lambda writes to call by reference while parse() is running, and the assignment to
  // call.result happens after parse() has returned.
  call.result = QuorrelCLIQueryCommandParser::parse(words, [&](const QuorrelCLIQuerySource& source) {
    ++call.reads;
    call.source = source;
    return std::expected<std::string, QuorrelCLIQueryCommandError>(document);
  });
  return call;
}

void expectQueryError(const ParseCall& call, CommandCode code, std::string_view message) {
  // ASSERT returns from this helper and not from the calling test. It is still needed, since
  // error() may not be read from a successful result.
  ASSERT_FALSE(call.result);
  EXPECT_EQ(call.result.error().code, code);
  EXPECT_EQ(call.result.error().message, message);
}

TEST(QuorrelCLIQueryCommandParser, WordErrorsCarryTheirCodeAndSentenceAndReadNothing) {
  const std::string range = "--limit must be an integer from 1 through 10000";
  struct Case {
    std::vector<std::string> words;
    CommandCode code;
    std::string message;
  };
  // The rows also fix which error wins. "--limit 0" without a root reports the limit, so word
  // errors come before the check for missing options, and an empty command reports the root before
  // the source. An option takes the next word as its value even if it looks like an option: in
  // "--root --stdin" the root is "--stdin", which leaves the source missing. Repeating --limit is
  // refused even with the same number, and 99999999999999999999 does not fit in 64 bits but gives
  // the ordinary range message.
  const Case cases[] = {
      {{}, CommandCode::missingRoot, "query requires --root PATH for an active Quorrel scan"},
      {{"--stdin"}, CommandCode::missingRoot, "query requires --root PATH for an active Quorrel scan"},
      {{"--root", "/Volumes/Data"}, CommandCode::missingQuerySource, "query requires exactly one of --file QUERY.json or --stdin"},
      {{"--stdin", "--root"}, CommandCode::missingOptionValue, "--root requires an active scan root path"},
      {{"--root", ""}, CommandCode::missingRoot, "--root cannot be empty"},
      {{"--root", "a", "--root", "b"}, CommandCode::duplicateRoot, "--root may be specified only once"},
      {{"--root", "--stdin"}, CommandCode::missingQuerySource, "query requires exactly one of --file QUERY.json or --stdin"},
      {{"--file", "q.json", "--stdin"}, CommandCode::duplicateQuerySource, "specify exactly one of --file or --stdin"},
      {{"--stdin", "--stdin"}, CommandCode::duplicateQuerySource, "specify exactly one of --file or --stdin"},
      {{"--stdin", "--file", "q.json"}, CommandCode::duplicateQuerySource, "specify exactly one of --file or --stdin"},
      {{"--file"}, CommandCode::missingOptionValue, "--file requires a query JSON path"},
      {{"--file", ""}, CommandCode::missingOptionValue, "--file requires a non-empty query JSON path"},
      {{"--limit"}, CommandCode::missingOptionValue, "--limit requires an integer"},
      {{"--limit", "0"}, CommandCode::invalidLimit, range},
      {{"--limit", "10001"}, CommandCode::invalidLimit, range},
      {{"--limit", "ten"}, CommandCode::invalidLimit, range},
      {{"--limit", "1.5"}, CommandCode::invalidLimit, range},
      {{"--limit", " 7"}, CommandCode::invalidLimit, range},
      {{"--limit", "1e3"}, CommandCode::invalidLimit, range},
      {{"--limit", ""}, CommandCode::invalidLimit, range},
      {{"--limit", "+-5"}, CommandCode::invalidLimit, range},
      {{"--limit", "-5"}, CommandCode::invalidLimit, range},
      {{"--limit", "99999999999999999999"}, CommandCode::invalidLimit, range},
      {{"--limit", "5", "--limit", "5"}, CommandCode::invalidLimit, "--limit may be specified only once"},
      {{"--root", "/x", "q.json"}, CommandCode::unknownOption, "unknown query option 'q.json'"},
      {{"--sort", "--root", "/x"}, CommandCode::unknownOption, "unknown query option '--sort'"},
      {{"--Root", "/x"}, CommandCode::unknownOption, "unknown query option '--Root'"},
  };
  for (const auto& testCase : cases) {
    // The helper's checks report their own location, so the words are added to the message to show
    // which row failed.
    SCOPED_TRACE(::testing::PrintToString(testCase.words));
    const auto call = parseWithDocument(testCase.words);
    expectQueryError(call, testCase.code, testCase.message);
    EXPECT_EQ(call.reads, 0);
  }
}

TEST(QuorrelCLIQueryCommandParser, OptionsInAnyOrderGiveTheRootAndTheAdjustedQuery) {
  // A plus sign before the limit is accepted, --files-only may be repeated without effect, and the
  // root keeps its trailing slash.
  const auto call = parseWithDocument({"--files-only", "--limit", "+20", "--stdin", "--root", "/x/", "--files-only"});
  ASSERT_TRUE(call.result) << call.result.error().message;
  EXPECT_EQ(call.reads, 1);
  EXPECT_EQ(call.source, QuorrelCLIQuerySource(QuorrelCLIQueryStandardInput{}));
  EXPECT_EQ(call.result->rootPath, "/x/");
  InvestigationQuery expected;
  expected.maximumResults = 20;
  // With no include filter in the document, --files-only makes the node-kind predicate the whole
  // filter, with no enclosing "all".
  expected.include = InvestigationFilter::matching(InvestigationPredicate{InvestigationPredicate::NodeKinds{{NodeKind::file}}});
  EXPECT_EQ(call.result->query, expected);
  EXPECT_EQ(call.result->query.include->toJson(),
            nlohmann::json::parse(R"({"op":"predicate","predicate":{"type":"nodeKind","kinds":["file"]}})"));

  // Both ends of the range are accepted, and leading zeros do not switch to octal: "007" gives 7,
  // the same as std::stoll in base 10.
  for (const char* limit : {"1", "10000", "007"}) {
    const auto accepted = parseWithDocument({"--root", "/x", "--file", "q.json", "--limit", limit});
    ASSERT_TRUE(accepted.result) << limit;
    EXPECT_EQ(accepted.result->query.maximumResults, std::stoll(limit));
    EXPECT_EQ(accepted.source, QuorrelCLIQuerySource(QuorrelCLIQueryFileSource{"q.json"}));
  }
  const auto defaults = parseWithDocument({"--root", "/x", "--stdin"});
  EXPECT_EQ(defaults.result->query, InvestigationQuery{});
}

TEST(QuorrelCLIQueryCommandParser, FilesOnlyJoinsAnIncludeFilterAndLeavesExcludeAlone) {
  const std::string document = R"({"include":{"op":"predicate","predicate":{"type":"text","field":"name","match":"contains","value":"log"}},
                                   "exclude":{"op":"predicate","predicate":{"type":"nodeKind","kinds":["directory"]}}})";
  const auto plain = parseWithDocument({"--root", "/x", "--stdin"}, document);
  const auto files = parseWithDocument({"--root", "/x", "--stdin", "--files-only"}, document);
  ASSERT_TRUE(plain.result && files.result);
  const auto kinds = InvestigationFilter::matching(InvestigationPredicate{InvestigationPredicate::NodeKinds{{NodeKind::file}}});
  // The document's own filter comes first and the file condition second, joined so that both must
  // hold. The exclude filter mentions directories, which shows that --files-only does not touch
  // it.
  EXPECT_EQ(files.result->query.include, InvestigationFilter::all({*plain.result->query.include, kinds}));
  EXPECT_EQ(files.result->query.exclude, plain.result->query.exclude);
}

TEST(QuorrelCLIQueryCommandParser, DocumentErrors) {
  const std::string words[] = {"--root", "/x", "--stdin"};
  const std::vector<std::string> rootAndStdin(std::begin(words), std::end(words));
  std::string padded = "{}";
  // Trailing spaces are legal JSON whitespace, so the text stays valid while its size is set
  // exactly. 49,152 bytes pass, and one more space makes 49,153, which is refused for size alone.
  padded.resize(49'152, ' ');
  EXPECT_TRUE(parseWithDocument(rootAndStdin, padded).result);
  padded.push_back(' ');
  expectQueryError(parseWithDocument(rootAndStdin, padded), CommandCode::inputTooLarge, "query JSON exceeds the 49152-byte limit");

  const char* invalidJson = "query input must be valid InvestigationQuery JSON";
  // Empty input, a non-object, broken syntax, a wrong type, an unknown sort field and a repeated
  // key all give the same code and sentence, so the message does not reveal which of them
  // occurred.
  for (const char* document : {"", "[]", "not json", R"({"maximumResults":"many"})", R"({"sort":[{"field":"colour","direction":"descending"}]})",
                               R"({"maximumResults":1,"maximumResults":2})"}) {
    expectQueryError(parseWithDocument(rootAndStdin, document), CommandCode::invalidJSON, invalidJson);
  }

  // The limit of 10000 applies to the value left after the options are merged. 20000 in the
  // document is refused by itself, but with --limit 50 it is replaced first and the query passes.
  const std::string over = R"({"maximumResults":20000})";
  expectQueryError(parseWithDocument(rootAndStdin, over), CommandCode::invalidLimit, "maximumResults must not exceed 10000 for CLI queries");
  auto replaced = rootAndStdin;
  replaced.insert(replaced.end(), {"--limit", "50"});
  EXPECT_EQ(parseWithDocument(replaced, over).result->query.maximumResults, 50);

  // Zero in the document is a validation failure with code invalidQuery, unlike "--limit 0", which
  // gives invalidLimit. When several problems exist they are listed together, separated by commas,
  // with the schema version ahead of the result count.
  expectQueryError(parseWithDocument(rootAndStdin, R"({"maximumResults":0})"), CommandCode::invalidQuery,
                   "query validation failed (maximumResults:invalidMaximumResults)");
  expectQueryError(parseWithDocument(rootAndStdin, R"({"schemaVersion":2,"maximumResults":0})"), CommandCode::invalidQuery,
                   "query validation failed (schemaVersion:unsupportedSchemaVersion,maximumResults:invalidMaximumResults)");
}

TEST(QuorrelCLIQueryCommandParser, ReaderFailuresPassTheirOwnErrorOrBecomeUnreadable) {
  const std::vector<std::string> words{"--root", "/x", "--file", "missing.json"};
  const QuorrelCLIQueryCommandError own{CommandCode::inputTooLarge, "standard input is endless"};
  // An error the reader returns must come out unchanged, even with a code that has nothing to do
  // with a missing file.
  auto passed = QuorrelCLIQueryCommandParser::parse(
      words, [&](const QuorrelCLIQuerySource&) { return std::expected<std::string, QuorrelCLIQueryCommandError>(std::unexpected(own)); });
  EXPECT_EQ(passed.error(), own);
  // The return type has to be spelled out, because a lambda whose body only throws would be
  // deduced to return void. The exception must not escape parse(), and its text is replaced by a
  // general sentence.
  auto thrown = QuorrelCLIQueryCommandParser::parse(words, [](const QuorrelCLIQuerySource&) -> std::expected<std::string, QuorrelCLIQueryCommandError> {
    throw std::runtime_error("No such file: missing.json");
  });
  EXPECT_EQ(thrown.error(), QuorrelCLIQueryCommandError(CommandCode::inputUnreadable, "could not read query JSON input"));
}

TEST(QuorrelCLIQueryCommandParser, CodesReadBackOnlyFromTheirExactRawValues) {
  const auto codes = allCases<CommandCode>();
  ASSERT_EQ(codes.size(), 11u);
  EXPECT_EQ(rawValue(codes.front()), "missing_root");
  EXPECT_EQ(rawValue(CommandCode::invalidLimit), "invalid_query_limit");
  EXPECT_EQ(rawValue(CommandCode::invalidJSON), "invalid_query_json");
  EXPECT_EQ(rawValue(codes.back()), "invalid_query");
  EXPECT_EQ(fromRawValue<CommandCode>("query_input_too_large"), CommandCode::inputTooLarge);
  // Matching is case-sensitive, and the enumerator's own name is not accepted in place of its raw
  // value.
  EXPECT_EQ(fromRawValue<CommandCode>("Invalid_Query"), std::nullopt);
  EXPECT_EQ(fromRawValue<CommandCode>("invalidJSON"), std::nullopt);
}

}  // namespace
}  // namespace quorrel
