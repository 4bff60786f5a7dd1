#pragma once

#include <cstdint>
#include <string>

namespace quorrel {

// `value` as the user's locale writes a whole number in running text, with its digit grouping
// ("1,234" in English, "1.234" in German); plain digits when the locale gives no format.
std::string localizedInteger(std::int64_t value);

}  // namespace quorrel
