#pragma once

#include <variant>
#include <vector>

#include "core/scanner/ScanUnreadableUpdate.h"
#include "core/scanner/ScanCompletion.h"
#include "core/scanner/ScanDirectoryCompletion.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/scanner/ScanRecord.h"

namespace quorrel {

// What a scan's event stream delivers, in the order of its cases: a batch of records, a batch of
// completed directories, one unreadable item that is now retained, a progress snapshot, and last
// (at most once) how the scan finished.
using ScanEvent = std::variant<std::vector<ScanRecord>, std::vector<ScanDirectoryCompletion>, ScanUnreadableUpdate,
                               ScanProgress, ScanCompletion>;

}  // namespace quorrel
