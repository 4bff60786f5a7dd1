#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How a scan root was reached: under a stored grant of an authorised root, as a mounted volume's
// root or a selected directory without such a grant, or not recorded (unknown).
enum class ScanAccessScope { securityScopedAuthorizedRoot, directMountedRoot, directSelectedDirectory, unknown };

template <>
struct RawValueNames<ScanAccessScope> {
  static constexpr std::array<std::string_view, 4> names{"security_scoped_authorized_root", "direct_mounted_root",
                                                         "direct_selected_directory", "unknown"};
};

}  // namespace quorrel
