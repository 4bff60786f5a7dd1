#pragma once

#include <string>

namespace quorrel {

// `value` as the user's locale writes it with exactly `fractionDigits` digits after its decimal
// separator ("12.5" in English, "12,5" in German); plain "%.*f" when the locale gives no format.
std::string localizedDecimal(double value, int fractionDigits);

}  // namespace quorrel
