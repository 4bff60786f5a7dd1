#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The storage window on a staged whole volume of 500 GB (`--state whole-volume`, other users'
// homes unread), on a 2 GB folder of it with the free band picked (`subtree`), with two
// restore points and a protected snapshot (`restore-points`), while its first
// read runs (`loading`), before any read (`unavailable`), or its guide over the whole volume
// (`guide`, every entry open with `--expanded`). With `--scan-root DIR`, the capacity is DIR's volume's and the scanned bytes and
// unreadable paths those of a walk of DIR on its own file system.
std::expected<QImage, std::string> renderStorageWindowShot(const ShotRequest& request);

}  // namespace quorrel
