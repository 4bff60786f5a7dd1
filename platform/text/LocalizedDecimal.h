#pragma once

#include <string>

namespace quorrel {

// `value` as the user's locale writes a number with at most `maximumFractionDigits` fraction
// digits and no trailing zeros, grouped, rounded half to even: 999.999 → "1,000", 4.096 → "4.1"
// in English, "4,1" in German. Plain digits with "." when the locale gives no format.
std::string localizedDecimal(double value, int maximumFractionDigits);

// `value` with exactly `fractionDigits` digits after the user's decimal separator: "12.0" in
// English, "12,0" in German.
std::string localizedFixedDecimal(double value, int fractionDigits);

}  // namespace quorrel
