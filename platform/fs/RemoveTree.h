#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// Removes the entry `name` of the open directory `directoryFd` and, for a folder, everything in
// it, never following a symbolic link and never resolving a path above `directoryFd`. Stops at the
// first failure, leaving what was not yet removed in place. Errors carry `shownPath`. `proceed`,
// when given, is asked before each item goes (a long removal's sign of life); false stops there
// with ECANCELED.
std::expected<void, FileError> removeTreeAt(int directoryFd, const std::string& name, const std::string& shownPath,
                                            const std::function<bool()>& proceed = {});

}  // namespace quorrel
