#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths/ProductDirectory.h"

namespace quorrel {

// The user's own folders as the XDG user-dirs.dirs file names them, one shell assignment a line:
// XDG_DOCUMENTS_DIR="$HOME/Dokumente". Keyed by the name between "XDG_" and "_DIR" ("DESKTOP",
// "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", ...), each value is the folder's path relative to
// the home, backslash escapes removed. Comments, malformed lines, and values that do not lie below
// "$HOME/" (an absolute path elsewhere, or "$HOME" itself, which turns a folder off) are left out.
using XdgUserDirectories = std::map<std::string, std::string, std::less<>>;

XdgUserDirectories parseXdgUserDirectories(std::string_view text);

// The folders named in the user-dirs.dirs of the XDG configuration base; nothing when the file
// cannot be read. Reads a file below the home: a blocking call.
std::optional<XdgUserDirectories> readXdgUserDirectories(const XdgEnvironment& environment = XdgEnvironment::current());

}  // namespace quorrel
