#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"

#include <cstddef>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::size_t kCrashLoopLabelBytes = 256;
constexpr std::size_t kCrashLoopMessageBytes = 512;
constexpr std::size_t kCrashLoopPathBytes = 4096;

// Line feeds and carriage returns become spaces, then the ends are trimmed.
std::string crashLoopSingleTrimmedLine(std::string_view text) {
  std::string line(text);
  for (char& byte : line) {
    if (byte == '\n' || byte == '\r') {
      byte = ' ';
    }
  }
  return std::string(trimmingWhitespaceAndNewlines(line));
}

// The longest prefix of whole characters (grapheme clusters) within `limit` bytes, so that an
// accent is never parted from its letter nor an emoji from its modifier.
std::string crashLoopPrefixOfWholeCharacters(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + firstCharacter(std::string_view(text).substr(end)).size();
    if (next == end || next > limit) {
      break;
    }
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

std::string sanitizedDisplayLabel(std::string_view label) {
  std::string cleaned = crashLoopPrefixOfWholeCharacters(crashLoopSingleTrimmedLine(label), kCrashLoopLabelBytes);
  return cleaned.empty() ? std::string(kScanCrashLoopFallbackLabel) : cleaned;
}

std::optional<std::string> sanitizedErrorMessage(const std::optional<std::string>& message) {
  if (!message) {
    return std::nullopt;
  }
  std::string cleaned = crashLoopPrefixOfWholeCharacters(crashLoopSingleTrimmedLine(*message), kCrashLoopMessageBytes);
  if (cleaned.empty()) {
    return std::nullopt;
  }
  return cleaned;
}

std::optional<std::string> sanitizedObservedPath(const std::optional<std::string>& path, std::string_view rootPath) {
  if (!path || path->empty() || path->size() > kCrashLoopPathBytes) {
    return std::nullopt;
  }
  if (*path == rootPath) {
    return path;
  }
  std::string prefix(rootPath);
  if (prefix.empty() || prefix.back() != '/') {
    prefix += '/';
  }
  if (std::string_view(*path).starts_with(prefix)) {
    return path;
  }
  return std::nullopt;
}

}  // namespace quorrel
