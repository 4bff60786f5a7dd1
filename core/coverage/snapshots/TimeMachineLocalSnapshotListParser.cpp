#include "core/coverage/snapshots/TimeMachineLocalSnapshotListParser.h"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "core/coverage/snapshots/LocalSnapshotNameParser.h"
#include "platform/format/LossyUTF8.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using ListError = TimeMachineLocalSnapshotListParser::ParseError;
using ListCode = TimeMachineLocalSnapshotListParser::ParseErrorCode;

constexpr std::string_view kHeader = "Snapshots for disk ";

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators in
// UTF-8. A carriage return and line feed pair leaves an empty line between them, which is dropped.
constexpr std::array<std::string_view, 7> kLineBreaks{"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8",
                                                      "\xE2\x80\xA9"};

std::size_t lineBreakSize(std::string_view text) {
  for (std::string_view lineBreak : kLineBreaks) {
    if (text.starts_with(lineBreak)) {
      return lineBreak.size();
    }
  }
  return 0;
}

// The trimmed lines of `text` that are not empty, in order.
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  auto endLine = [&](std::size_t end) {
    const std::string_view line = trimmingWhitespaceAndNewlines(text.substr(start, end - start));
    if (!line.empty()) {
      lines.push_back(line);
    }
  };
  while (at < text.size()) {
    if (const std::size_t size = lineBreakSize(text.substr(at))) {
      endLine(at);
      at += size;
      start = at;
    } else {
      ++at;
    }
  }
  endLine(text.size());
  return lines;
}

}  // namespace

std::expected<std::set<std::string>, ListError> TimeMachineLocalSnapshotListParser::parse(std::string_view text) {
  const std::vector<std::string_view> lines = nonEmptyLines(text);
  if (lines.empty() || !lines.front().starts_with(kHeader)) {
    return std::unexpected(ListError{ListCode::missingHeader, {}});
  }
  std::set<std::string> names;
  for (std::size_t index = 1; index < lines.size(); ++index) {
    // A valid name is printable ASCII throughout, so no control character gets past this test.
    if (!LocalSnapshotNameParser::classify(lines[index])) {
      return std::unexpected(ListError{ListCode::invalidLine, std::string(lines[index])});
    }
    names.emplace(lines[index]);
  }
  return names;
}

std::string_view TimeMachineLocalSnapshotListParser::ParseError::codeText() const noexcept { return rawValue(code); }

std::string TimeMachineLocalSnapshotListParser::ParseError::message() const {
  switch (code) {
    case ListCode::invalidLine:
      return fmt::format("The local snapshot list has a line that is no local snapshot name: \"{}\".",
                         lossyUTF8(line));
    case ListCode::missingHeader:
      return "The local snapshot list does not begin with its \"Snapshots for disk\" header.";
  }
  return {};
}

}  // namespace quorrel
