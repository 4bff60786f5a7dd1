#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel {

// The noun that follows `count` in running text: `singular` for exactly one, else `plural`
// ("1 file", "0 files", "2 files").
std::string_view nounFor(std::int64_t count, std::string_view singular, std::string_view plural);

// The count, grouped as the user's locale writes it, and its noun: "1 file", "1,234 files".
std::string countedNoun(std::int64_t count, std::string_view singular, std::string_view plural);

}  // namespace quorrel
