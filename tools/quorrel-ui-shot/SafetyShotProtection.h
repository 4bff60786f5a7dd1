#pragma once

#include <memory>
#include <string>

#include "Quorrel/settings/SafetyCrashProtection.h"

namespace quorrel {

// Crash protection as the Safety tab's pictures show it: for "paused-location" one location
// paused after two exits with its evidence; for any other state nothing paused.
std::shared_ptr<SafetyCrashProtection> makeSafetyShotProtection(const std::string& state);

}  // namespace quorrel
