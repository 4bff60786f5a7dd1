#pragma once

#include <optional>
#include <string>

namespace quorrel {

// The modal save dialog of a saved scan, proposing `defaultName` in the home folder; the chosen
// path (with the saved-scan extension), or none when cancelled.
std::optional<std::string> chooseSavedScanDestination(const std::string& defaultName);

}  // namespace quorrel
