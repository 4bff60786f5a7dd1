#pragma once

#include <QImage>

#include <expected>
#include <string>
#include <string_view>

#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// The accountings the pictures show: "whole-volume" (a 1 TB disk, 612 GB scanned, 280 GB free,
// 108 GB unexplained, nothing purgeable, 280 GB for opportunistic use) and "inconsistent" (a
// scanned figure above the capacity, with mount-boundary, unreadable and exclusion evidence).
std::expected<StorageAccountingResult, std::string> storageAccountingPreviewResult(std::string_view state);
// The coverage behind the "inconsistent" accounting: two retained mount boundaries of five, 37
// unreadable items, two exclusion rules.
ScanCoverageSnapshot storageAccountingPreviewCoverage();

// The capacity breakdown panel in `state`, 720 wide, offscreen, optionally in the colour-blind palette.
std::expected<QImage, std::string> storageBarPreviewImage(std::string_view state, bool colorBlind);
// The status block and evidence list in `state`, 720 wide, the facts shown when `expanded`, every
// detail section opened.
std::expected<QImage, std::string> storageStatusPreviewImage(std::string_view state, bool expanded);

}  // namespace quorrel
