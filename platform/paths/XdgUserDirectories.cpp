/*
 * Reads the user-dirs.dirs file and turns its assignments into a map from folder name to path
 * below the home. The reader finds the file through xdgConfigHome() and passes its whole text to
 * the parser, which skips each line it cannot use and goes on with the next.
 */
#include "platform/paths/XdgUserDirectories.h"

#include <fstream>
#include <sstream>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr std::string_view kKeyPrefix = "XDG_";
constexpr std::string_view kKeySuffix = "_DIR";
constexpr std::string_view kHomePrefix = "$HOME/";

// The carriage return is trimmed too, so a line ending in CR LF still ends with its quote.
std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The text between the quotes of `"..."`, escapes removed; nothing when it is not quoted.
std::optional<std::string> unquoted(std::string_view value) {
  // The size test rejects a lone quote, which would count as both the opening and the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
    return std::nullopt;
  }
  std::string text;
  for (std::size_t index = 1; index + 1 < value.size(); ++index) {
    // Skips the backslash and keeps the character after it: "a\$b" gives a$b. A backslash right
    // before the closing quote has nothing to escape and is kept.
    if (value[index] == '\\' && index + 2 < value.size()) {
      index += 1;
    }
    text.push_back(value[index]);
  }
  return text;
}

}  // namespace

XdgUserDirectories parseXdgUserDirectories(std::string_view text) {
  XdgUserDirectories folders;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const std::string_view assignment = trimmedBlanks(line);
    const auto equals = assignment.find('=');
    if (assignment.starts_with('#') || equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = assignment.substr(0, equals);
    const std::optional<std::string> value = unquoted(trimmedBlanks(assignment.substr(equals + 1)));
    // The length test matters because prefix and suffix can overlap: "XDG_DIR" passes both tests
    // with 7 characters, and the subtraction below would wrap around.
    if (!key.starts_with(kKeyPrefix) || !key.ends_with(kKeySuffix) ||
        key.size() <= kKeyPrefix.size() + kKeySuffix.size() || !value || !value->starts_with(kHomePrefix)) {
      continue;
    }
    const std::string relative = standardizePath(std::string_view(*value).substr(kHomePrefix.size()));
    // Drops the home itself and paths that climb out of it, such as "$HOME/../other".
    if (relative.empty() || relative == "." || relative == ".." || relative.starts_with("../")) {
      continue;
    }
    // XDG_MUSIC_DIR has 13 characters, less 4 and 4 leaves the 5 of "MUSIC". A later line for the
    // same key replaces the earlier one.
    folders[std::string(key.substr(kKeyPrefix.size(), key.size() - kKeyPrefix.size() - kKeySuffix.size()))] =
        relative;
  }
  return folders;
}

std::optional<XdgUserDirectories> readXdgUserDirectories(const XdgEnvironment& environment) {
  const std::optional<std::string> configHome = xdgConfigHome(environment);
  if (!configHome) {
    return std::nullopt;
  }
  std::ifstream file(appendPathComponent(*configHome, "user-dirs.dirs"), std::ios::binary);
  std::ostringstream text;
  // An empty file gives nothing as well, since inserting a buffer without characters sets the
  // stream's failbit.
  if (!file || !(text << file.rdbuf())) {
    return std::nullopt;
  }
  return parseXdgUserDirectories(text.str());
}

}  // namespace quorrel
