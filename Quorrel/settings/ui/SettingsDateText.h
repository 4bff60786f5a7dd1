#pragma once

#include <string>

#include "platform/time/Timestamp.h"

namespace quorrel {

// The locale's numeric date and short time, as the settings and the inspector show dates.
std::string settingsDateText(Timestamp date);

}  // namespace quorrel
