/*
 * Turns the tool's argument words into one request for the app, or into a usage error. parse()
 * hands the words to commandFor(), which picks a handler by the leading words and their count; the
 * handler starts from request() or rootRequest(), fills in fields from its options and stops at
 * the first word it cannot accept. Handlers store paths as typed, and parse() afterwards makes
 * relative ones absolute in a single place. Some handlers lean on the counts checked in
 * commandFor(): scanStart() reads words[2] and duplicates() reads words[1] without a check of
 * their own.
 */
#include "cli/CommandGrammar.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/cliprotocol/QuorrelCLIDuplicateAnalysisContract.h"
#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FilePath.h"
#include "platform/random/Uuid.h"

namespace quorrel::CommandGrammar {
namespace {

using Words = std::vector<std::string>;
using Result = std::expected<ParsedCommand, CLIError>;

std::unexpected<CLIError> refused(std::string message) { return std::unexpected(CLIError::usage(std::move(message))); }

std::string joined(const Words& words, std::size_t from = 0) {
  std::string text;
  for (std::size_t index = from; index < words.size(); ++index) {
    text += (index > from ? " " : "") + words[index];
  }
  return text;
}

// Each call draws a new random request identifier. The second member, the poll interval, starts
// out absent, and only status() sets it.
ParsedCommand request(std::string command) {
  QuorrelCLIRequest built;
  built.version = QuorrelCLIEndpointDescriptor::currentVersion;
  built.requestID = Uuid::random().text();
  built.command = std::move(command);
  return {std::move(built), std::nullopt};
}

ParsedCommand rootRequest(std::string command, std::string root) {
  ParsedCommand parsed = request(std::move(command));
  parsed.request.rootPath = std::move(root);
  return parsed;
}

// An optional sign and ASCII digits only, within 64 bits ("+20" and "020" read as 20).
std::optional<std::int64_t> integerWord(std::string_view word) {
  // from_chars accepts a leading '-' but no '+', so the plus is removed by hand. The check after
  // it keeps "+-5" from being read as -5.
  if (!word.empty() && word.front() == '+') {
    word.remove_prefix(1);
    if (!word.empty() && word.front() == '-') {
      return std::nullopt;
    }
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // A lone "+" is empty by now and is refused, as are trailing characters ("12k") and values
  // beyond 64 bits.
  if (word.empty() || error != std::errc{} || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

// The whole word as a number of seconds; NaN and infinities come out as such for the range checks.
std::optional<double> secondsWord(const std::string& word) {
  // strtod() skips leading white space by itself, so " 5" has to be refused before the call.
  if (word.empty() || std::isspace(static_cast<unsigned char>(word.front()))) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // The number must end where the word ends: "5s" is refused, while the exponent form "1e1" is
  // read as 10.
  if (end != word.c_str() + word.size()) {
    return std::nullopt;
  }
  return value;
}

// Both bounds are included. An absent value fails too, so callers need not tell an unreadable word
// from one out of range.
bool within(std::optional<double> seconds, double lowest, double highest) {
  return seconds && std::isfinite(*seconds) && *seconds >= lowest && *seconds <= highest;
}

bool startsWithTwoHyphens(const std::string& word) { return word.starts_with("--"); }

// Looks up the whole command line, so an extra word makes a different key: "health now" is not
// found here and ends as an unrecognized command. Nothing returned means "not one of these", not a
// refusal. The two safe-mode setters share one command name and differ only in the operation
// stored with it.
std::optional<ParsedCommand> plainCommand(const Words& words) {
  static const std::map<std::string, std::pair<std::string, std::optional<std::string>>, std::less<>> table{
      {"health", {"health", {}}},
      {"diagnostics export", {"diagnostics.export", {}}},
      {"updates status", {"updates.status", {}}},
      {"volumes", {"volumes.list", {}}},
      {"scans", {"scans.list", {}}},
      {"analytics status", {"analytics.status", {}}},
      {"analytics enable", {"analytics.enable", {}}},
      {"analytics disable", {"analytics.disable", {}}},
      {"analytics clear-local-history", {"analytics.clear-local-history", {}}},
      {"safe-mode status", {"settings.safe-mode.get", {}}},
      {"safe-mode enable", {"settings.safe-mode.set", "enable"}},
      {"safe-mode disable", {"settings.safe-mode.set", "disable"}},
  };
  const auto found = table.find(joined(words));
  if (found == table.end()) {
    return std::nullopt;
  }
  ParsedCommand parsed = request(found->second.first);
  parsed.request.safeModeOperation = found->second.second;
  return parsed;
}

Result queryCommand(const Words& words, const QuorrelCLIQueryReader& readQuery) {
  // Drops the first word, so "query" and "find" behave the same. commandFor() has made sure that
  // there is one.
  const std::span<const std::string> rest(words.begin() + 1, words.end());
  auto query = QuorrelCLIQueryCommandParser::parse(rest, readQuery);
  if (!query) {
    // The parser's error code goes in front of its message, so the text shown carries both.
    return refused(std::string(rawValue(query.error().code)) + ": " + query.error().message);
  }
  ParsedCommand parsed = rootRequest("query.execute", std::move(query->rootPath));
  parsed.request.investigationQuery = std::move(query->query);
  return parsed;
}

Result analyticsInspect(const Words& words) {
  std::optional<QuorrelCLIAnalyticsRecordState> state;
  std::optional<std::int64_t> limit;
  // Options come in pairs of name and value, hence the step of 2. An option that ends the line has
  // a null value, which each branch tests before reading through it.
  for (std::size_t index = 2; index < words.size(); index += 2) {
    const std::string& option = words[index];
    const std::string* value = index + 1 < words.size() ? &words[index + 1] : nullptr;
    if (option == "--state") {
      // Tested before the value, so a second --state is reported as a repeat even when nothing
      // follows it. A value that does not parse returns at once, so a state that is set here came
      // from a valid earlier option.
      if (state) return refused("analytics inspect --state may be specified only once");
      if (!value) return refused("analytics inspect --state requires pending, sent, or all");
      state = fromRawValue<QuorrelCLIAnalyticsRecordState>(*value);
      if (!state) return refused("analytics inspect --state must be pending, sent, or all");
    } else if (option == "--limit") {
      if (limit) return refused("analytics inspect --limit may be specified only once");
      if (!value) return refused("analytics inspect --limit requires an integer from 1 through 100");
      limit = integerWord(*value);
      if (!limit || *limit < 1 || *limit > 100) return refused("analytics inspect --limit must be an integer from 1 through 100");
    } else {
      return refused("invalid analytics inspect option '" + option + "'");
    }
  }
  ParsedCommand parsed = request("analytics.inspect");
  // Without options the request asks for records in all states, 20 at most.
  parsed.request.analyticsState = state.value_or(QuorrelCLIAnalyticsRecordState::all);
  parsed.request.analyticsLimit = limit.value_or(20);
  return parsed;
}

// Options may repeat here, and the last one wins. A --root or --watch that ends the line fails the
// hasValue test and is refused by the last branch as an invalid option.
Result status(const Words& words) {
  ParsedCommand parsed = request("status");
  parsed.request.includeDiagnostics = false;
  for (std::size_t index = 1; index < words.size(); ++index) {
    const std::string& option = words[index];
    const bool hasValue = index + 1 < words.size();
    if (option == "--root" && hasValue) {
      parsed.request.rootPath = words[++index];
    } else if (option == "--watch" && hasValue) {
      const auto seconds = secondsWord(words[++index]);
      if (!within(seconds, 0.1, 60)) return refused("--watch must be a number of seconds between 0.1 and 60");
      // The interval is kept beside the request, not inside it.
      parsed.pollInterval = seconds;
    } else if (option == "--diagnostics") {
      parsed.request.includeDiagnostics = true;
    } else {
      return refused("invalid status option '" + option + "'");
    }
  }
  return parsed;
}

// commandFor() guarantees words[2], the root. Both flags get explicit values first, so a bare
// "scan start ROOT" means no watch and an opened viewer. Neither option takes a value, so the loop
// moves one word at a time.
Result scanStart(const Words& words) {
  ParsedCommand parsed = rootRequest("scan.start", words[2]);
  parsed.request.watch = false;
  parsed.request.openViewer = true;
  for (std::size_t index = 3; index < words.size(); ++index) {
    if (words[index] == "--watch") {
      parsed.request.watch = true;
    } else if (words[index] == "--no-open") {
      parsed.request.openViewer = false;
    } else {
      return refused("invalid scan start option '" + words[index] + "'");
    }
  }
  return parsed;
}

// Has two layers of result: nothing means the words are another command and commandFor() goes on
// looking, while a value is the final answer, be it a request or a refusal.
std::optional<Result> viewerDiagnostics(const Words& words) {
  if (words.size() < 2 || words[0] != "viewer" || words[1] != "diagnostics") {
    return std::nullopt;
  }
  // A third word that starts with "--" is an option standing where the root belongs, so it is not
  // taken as a path.
  if (words.size() < 3 || startsWithTwoHyphens(words[2])) return refused("viewer diagnostics requires an exact ROOT");
  ParsedCommand parsed = rootRequest("viewer.diagnostics", words[2]);
  QuorrelCLIRequest& built = parsed.request;
  // Moves one word at a time because --close has no value; the branches that do read a value skip
  // it with their own increment. The request's fields double as marks of the options already seen.
  for (std::size_t index = 3; index < words.size(); ++index) {
    const std::string& option = words[index];
    const std::string* value = index + 1 < words.size() ? &words[index + 1] : nullptr;
    if (option == "--visualization") {
      if (built.viewerVisualization) return refused("viewer diagnostics --visualization may be specified only once");
      if (!value || !QuorrelCLIVisualizationKinds::isKnown(*value)) {
        return refused(std::string(QuorrelCLIVisualizationKinds::toolRefusalMessage));
      }
      built.viewerVisualization = *value;
      ++index;
    } else if (option == "--close") {
      if (built.closeViewer) return refused("viewer diagnostics --close may be specified only once");
      built.closeViewer = true;
    } else if (option == "--timeout") {
      const auto seconds = value ? secondsWord(*value) : std::nullopt;
      // A repeated option and a missing, unreadable or out-of-range value all end in the same
      // message, because an absent value fails within().
      if (built.viewerTimeoutSeconds || !within(seconds, 0.1, 120)) {
        return refused("viewer diagnostics --timeout requires a number from 0.1 through 120");
      }
      built.viewerTimeoutSeconds = seconds;
      ++index;
    } else {
      return refused("invalid viewer diagnostics option '" + option + "'");
    }
  }
  // These two rules wait until all options are read, since they may come in any order. Together
  // they also rule out --close with --timeout: without --visualization the second rule refuses it,
  // and with it the first does.
  if (built.closeViewer && built.viewerVisualization) return refused("viewer diagnostics --close and --visualization are mutually exclusive");
  if (built.viewerTimeoutSeconds && !built.viewerVisualization) return refused("viewer diagnostics --timeout requires --visualization");
  return parsed;
}

Result rescan(const Words& words) {
  if (words.size() < 2 || startsWithTwoHyphens(words[1])) return refused("rescan requires an exact PATH to refresh");
  ParsedCommand parsed = request("rescan");
  parsed.request.rescanPath = words[1];
  for (std::size_t index = 2; index < words.size(); index += 2) {
    // Tests that a value follows before the lines below read it; "rescan /a --root" is refused
    // here as an invalid option.
    if (words[index] != "--root" || index + 1 == words.size()) return refused("invalid rescan option '" + words[index] + "'");
    if (parsed.request.rootPath) return refused("rescan --root may be specified only once");
    parsed.request.rootPath = words[index + 1];
  }
  return parsed;
}

Result duplicates(const Words& words) {
  static constexpr std::array<std::string_view, 4> subcommands{"start", "status", "results", "cancel"};
  const std::string& sub = words[1];
  if (std::ranges::find(subcommands, sub) == subcommands.end()) {
    return refused("duplicates requires start, status, results, or cancel");
  }
  // The subcommand was checked against the list above, so the command name can only be one of
  // four.
  ParsedCommand parsed = request("duplicates." + sub);
  QuorrelCLIRequest& built = parsed.request;
  for (std::size_t index = 2; index < words.size(); index += 2) {
    const std::string& option = words[index];
    // Comes before the option's name is looked at, so an unknown option at the end of the line is
    // reported as lacking a value.
    if (index + 1 == words.size()) return refused(option + " requires a value");
    const std::string& value = words[index + 1];
    if (option == "--root") {
      if (built.rootPath) return refused("duplicates --root may be specified only once");
      built.rootPath = value;
    } else if (option == "--minimum-size" && sub == "start") {
      const auto bytes = integerWord(value);
      // Zero is accepted. A repeated option gets the same message as a bad number.
      if (built.duplicateMinimumLogicalBytes || !bytes || *bytes < 0) {
        return refused("duplicates start --minimum-size requires a nonnegative integer");
      }
      built.duplicateMinimumLogicalBytes = bytes;
    } else if (option == "--limit" && sub == "results") {
      const auto limit = integerWord(value);
      if (built.duplicateLimit || !limit || *limit < 1 || *limit > QuorrelCLIDuplicateAnalysisContract::maximumResultsLimit) {
        return refused("duplicates results --limit must be between 1 and 500");
      }
      built.duplicateLimit = limit;
    } else if (option == "--cursor" && sub == "results") {
      if (built.duplicateCursor) return refused("duplicates results --cursor may be specified only once");
      built.duplicateCursor = value;
    } else {
      return refused("invalid duplicates " + sub + " option '" + option + "'");
    }
  }
  // Checked after the loop because --root may stand anywhere among the options; every subcommand
  // needs it.
  if (!built.rootPath) return refused("duplicates " + sub + " requires --root ROOT");
  return parsed;
}

Result refreshRateSet(const std::string& rate) {
  static constexpr std::array<std::string_view, 5> rates{"fast", "medium", "standard", "relaxed", "slow"};
  // Names must match exactly, including case, so "Fast" is refused.
  if (std::ranges::find(rates, rate) == rates.end()) return refused("unknown refresh rate '" + rate + "'");
  ParsedCommand parsed = request("settings.refresh-rate.set");
  parsed.request.refreshRate = rate;
  return parsed;
}

bool startsWith(const Words& words, std::initializer_list<std::string_view> prefix) {
  // The size test has to come first: std::equal walks as many words as the prefix has and would
  // run past the end of a shorter list.
  return words.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

bool is(const Words& words, std::initializer_list<std::string_view> exact) {
  return words.size() == exact.size() && startsWith(words, exact);
}

// `path` read from `workingDirectory` when it is relative; an empty path stays for the app to refuse.
std::expected<void, CLIError> resolve(std::optional<std::string>& path, const std::optional<std::string>& workingDirectory) {
  // An absent path or an absolute one is left exactly as it is, and counts as success.
  if (!path || path->empty() || path->starts_with('/')) return {};
  if (!workingDirectory) {
    return refused("cannot read the relative path '" + *path + "': the working directory is unavailable; give an absolute path");
  }
  // With "/home/u" as the working directory, "data" becomes "/home/u/data".
  path = standardizePath(appendPathComponent(*workingDirectory, *path));
  return {};
}

// Tries the commands in order and returns on the first match. A row whose word count does not fit
// is passed over, so "scan start" without a root reaches the last line and is refused as
// unrecognized, as is an empty list. Each read of words[0] is guarded by a count test to its left,
// which must stay there.
Result commandFor(const Words& words, const QuorrelCLIQueryReader& readQuery) {
  const std::size_t count = words.size();
  if (count >= 1 && (words[0] == "query" || words[0] == "find")) return queryCommand(words, readQuery);
  if (count >= 2 && words[0] == "duplicates") return duplicates(words);
  if (auto plain = plainCommand(words)) return std::move(*plain);
  // The third word goes into the request as given; no list of accepted values is applied here.
  if (count == 3 && startsWith(words, {"safe-mode", "check"})) {
    ParsedCommand parsed = request("settings.safe-mode.check");
    parsed.request.safeModeOperation = words[2];
    return parsed;
  }
  if (startsWith(words, {"analytics", "inspect"})) return analyticsInspect(words);
  if (count >= 1 && words[0] == "status") return status(words);
  if (count >= 3 && startsWith(words, {"scan", "start"})) return scanStart(words);
  if (count == 3 && startsWith(words, {"scan", "abort"})) return rootRequest("scan.abort", words[2]);
  if (count == 3 && startsWith(words, {"watch", "start"})) return rootRequest("watch.start", words[2]);
  if (count == 3 && startsWith(words, {"watch", "stop"})) return rootRequest("watch.stop", words[2]);
  if (is(words, {"watch", "performance"})) return request("watch.performance");
  if (auto viewer = viewerDiagnostics(words)) return std::move(*viewer);
  if (count == 3 && startsWith(words, {"viewer", "open"})) return rootRequest("viewer.open", words[2]);
  if (count >= 1 && words[0] == "rescan") return rescan(words);
  if (is(words, {"refresh-rate", "get"})) return request("settings.refresh-rate.get");
  if (count == 3 && startsWith(words, {"refresh-rate", "set"})) return refreshRateSet(words[2]);
  return refused("unrecognized command: " + joined(words));
}

}  // namespace

Result parse(const Words& words, const QuorrelCLIQueryReader& readQuery, const std::optional<std::string>& workingDirectory) {
  auto parsed = commandFor(words, readQuery);
  if (!parsed) return parsed;
  // Runs only once the command itself is accepted, so a grammar mistake is reported ahead of an
  // unavailable working directory. The pointers let resolve() rewrite both fields in place, and a
  // path the command did not set stays absent.
  for (auto* path : {&parsed->request.rootPath, &parsed->request.rescanPath}) {
    if (auto resolved = resolve(*path, workingDirectory); !resolved) return std::unexpected(resolved.error());
  }
  return parsed;
}

}  // namespace quorrel::CommandGrammar
