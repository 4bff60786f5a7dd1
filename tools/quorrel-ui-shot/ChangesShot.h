#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The change log window of a watched viewer on the scan root, after `--make-changes N` changes
// (create, change, rename, delete in turn) in a scratch folder under the root, once Watch
// reported them.
std::expected<QImage, std::string> renderChangesShot(const ShotRequest& request);

}  // namespace quorrel
