#pragma once

#include <string>

namespace quorrel::CommandSchema {

// The machine-readable description of the tool's command surface printed by `quorrel schema
// --json`: one line of compact JSON with sorted keys, built from constants and from the live
// enumerations it lists, so it cannot drift from them. "{}" if it cannot be written.
std::string make();

}  // namespace quorrel::CommandSchema
