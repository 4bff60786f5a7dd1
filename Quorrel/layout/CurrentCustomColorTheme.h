#pragma once

#include "Quorrel/layout/CustomColorTheme.h"

namespace quorrel {

// The user's custom colour theme as the settings store of the preference session holds it now
// (complete: stored colours over the casino seed). Read afresh on every call, from any thread;
// the settings store serves unchanged data from its cache.
CustomColorTheme currentCustomColorTheme();

}  // namespace quorrel
