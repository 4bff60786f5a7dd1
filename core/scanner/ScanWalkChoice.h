#pragma once

#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FilesystemPathNamespace.h"
#include "core/scanner/ScanRootProbe.h"
#include "core/scanner/ScanTerminalResult.h"
#include "core/scanner/Scanner.h"
#include "core/scanner/ScannerEntryRules.h"

namespace quorrel {

// Opens the walk a scan takes: the descriptor walk exactly for a local root that is no symbolic
// link, with no priority paths and no reader of a test's; otherwise the ordered walk, priority
// paths first, over a directory reader (one with an inactivity deadline for a local root reached
// through a link or with priority paths, else the one the volume's locality calls for). How the
// scan ends instead when the root cannot be opened for the walk in time, or `stop` comes first.
std::expected<std::shared_ptr<FilesystemEnumerating>, ScanTerminalResult> openScanWalk(
    const Scanner& configuration, const ScanRootProbe& probe, const std::vector<std::string>& priorityPaths,
    const FilesystemPathNamespace& pathNamespace, std::shared_ptr<const ScannerEntryRules> entryRules,
    const std::stop_token& stop);

}  // namespace quorrel
