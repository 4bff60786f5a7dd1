#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The storage window on a staged whole volume of 500 GB (`--state whole-volume`), while its first
// read runs (`loading`), or before any read (`unavailable`).
std::expected<QImage, std::string> renderStorageWindowShot(const ShotRequest& request);

}  // namespace quorrel
