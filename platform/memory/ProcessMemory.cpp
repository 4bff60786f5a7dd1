/*
 * Turns "Key: N kB" lines of /proc texts into byte counts and adds up those that make the
 * process's footprint. ProcessFootprintReader uses the field parser and the status sum from here,
 * and readProcessMemory() in turn runs that reader once and converts its unsigned result to signed
 * counts.
 */
#include "platform/memory/ProcessMemory.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {
std::optional<std::string> readProcText(const char* path) {
  std::ifstream file(path);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<std::int64_t> procKilobyteField(std::string_view text, std::string_view key) {
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) {
      lineEnd = text.size();
    }
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // The colon must follow the key directly, so asking for "Rss" does not match an "RssAnon:"
    // line.
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':') {
      continue;
    }
    std::string_view value = line.substr(key.size() + 1);
    // from_chars skips no white space itself. For a blank value the search gives npos, which min
    // turns into the whole length, so an empty value is left and parsing reports an error.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    std::int64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kilobytes);
    if (error != std::errc{} || end == value.data()) {
      return std::nullopt;
    }
    return kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<std::int64_t> footprintBytesFromProcStatus(std::string_view statusText) {
  const std::optional<std::int64_t> anonymous = procKilobyteField(statusText, "RssAnon");
  if (!anonymous) {
    return std::nullopt;
  }
  return *anonymous + procKilobyteField(statusText, "RssShmem").value_or(0) +
         procKilobyteField(statusText, "VmSwap").value_or(0);
}

std::optional<ProcessMemorySnapshot> readProcessMemory() {
  ProcessFootprintReader reader;
  const std::optional<ProcessFootprint> footprint = reader.read();
  if (!footprint) {
    return std::nullopt;
  }
  // Capped before the casts, so that a count beyond the signed range cannot turn negative.
  constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  return ProcessMemorySnapshot{static_cast<std::int64_t>(std::min(footprint->footprintBytes, largest)),
                               static_cast<std::int64_t>(std::min(footprint->totalSystemBytes, largest))};
}

}  // namespace quorrel
