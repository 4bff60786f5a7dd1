#pragma once

#include <string>

#include "platform/time/Timestamp.h"

namespace quorrel {

// `date` in the user's locale and time zone as a medium (abbreviated) date with a short time:
// "Dec 15, 2026, 6:30 PM" in American English. The ISO form when the locale gives no format.
std::string localizedAbbreviatedDateTime(Timestamp date);
// The same with the standard time, seconds included: "Dec 15, 2026, 6:30:05 PM".
std::string localizedAbbreviatedDateStandardTime(Timestamp date);
// The medium (abbreviated) date alone: "Dec 15, 2026".
std::string localizedAbbreviatedDate(Timestamp date);

}  // namespace quorrel
