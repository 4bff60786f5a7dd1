#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// The name a folder goes by in the viewer's breadcrumbs, as display text (displayedName). The
// path is standardised first (no empty, "." or ".." components, no trailing slash); "/" reads
// "/ (" + `computerName` + ")", any other path its last component, or the whole path when that is
// empty.
std::string displayName(std::string_view path, std::string_view computerName);
// The same with this computer's name.
std::string displayName(std::string_view path);

// The computer's name: PRETTY_HOSTNAME of a machine-info text (as in /etc/machine-info), else
// the host name without a trailing ".local", else "Computer".
std::string computerName(std::optional<std::string_view> machineInfo, std::string_view hostName);
// This computer's name, read once per process.
const std::string& systemComputerName();

}  // namespace quorrel
