#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// The identifier-safe form of a file or volume name that ends an accessibility identifier:
// letters, marks, digits, "-" and "_" kept, every other character "-", "-" and "_" trimmed from
// both ends, "item" when nothing is left. Case and runs of "-" stay as they are.
std::string accessibilityIdentifierToken(std::string_view name);

}  // namespace quorrel
