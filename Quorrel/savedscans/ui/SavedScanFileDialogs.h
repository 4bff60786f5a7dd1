#pragma once

#include <optional>
#include <string>

class QFileDialog;

namespace quorrel {

// The dialog that picks one saved-scan file to open, starting in the home folder; unshown, the
// caller's to open and delete.
QFileDialog* makeSavedScanOpenDialog();

// The modal save dialog of a saved scan, proposing `defaultName` in the home folder; the chosen
// path (with the saved-scan extension), or none when cancelled.
std::optional<std::string> chooseSavedScanDestination(const std::string& defaultName);

}  // namespace quorrel
