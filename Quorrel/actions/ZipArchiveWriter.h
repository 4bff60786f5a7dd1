#pragma once

#include <expected>
#include <functional>
#include <string>

#include "Quorrel/actions/ActionError.h"

namespace quorrel {

// Writes a Zip archive of the item at `source` (a folder with everything in it) to exactly
// `archive`, which is created exclusively: a name taken meanwhile gives `outputCollision` and the
// item there is left alone. Entries are named from the item's own name down. The tree is walked
// from descriptors, each entry opened relative to its parent without following a link, so that
// nothing swapped in while the archive is written leads it elsewhere: symbolic links are stored
// as links; FIFOs, sockets and devices are passed over. The archive is private (0600) until it is
// complete, then 0644 less the umask. On failure the partial archive is removed and the error is
// `underlying`. `proceed`, when given, is asked before each entry and each block of data (a long
// archive's sign of life); false stops there with ECANCELED.
std::expected<void, ActionError> writeZipArchive(const std::string& source, const std::string& archive,
                                                 const std::function<bool()>& proceed = {});

}  // namespace quorrel
