#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// The cleaning every text of the crash history passes through before it is stored or shown:
// one line, no surrounding white space (Unicode's), bounded in UTF-8 bytes, cut only between
// whole user-perceived characters.

inline constexpr std::string_view kScanCrashLoopFallbackLabel = "Previously scanned location";

// One line, trimmed, at most 256 bytes; "Previously scanned location" when nothing is left.
std::string sanitizedDisplayLabel(std::string_view label);

// One line, trimmed, at most 512 bytes; nothing when nothing is left.
std::optional<std::string> sanitizedErrorMessage(const std::optional<std::string>& message);

// The path unchanged when it is `rootPath` or lies under it (compared as text, never resolved);
// nothing when it is empty, longer than 4096 bytes or outside.
std::optional<std::string> sanitizedObservedPath(const std::optional<std::string>& path, std::string_view rootPath);

}  // namespace quorrel
