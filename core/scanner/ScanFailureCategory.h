#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a scan ended the way it did, for the consumer that decides what to do next.
enum class ScanFailureCategory { none, cancelled, rootFilesystemIdentityUnavailable, rootIdentityChanged, other };

template <>
struct RawValueNames<ScanFailureCategory> {
  static constexpr std::array<std::string_view, 5> names{"none", "cancelled", "root_filesystem_identity_unavailable",
                                                         "root_identity_changed", "other"};
};

}  // namespace quorrel
