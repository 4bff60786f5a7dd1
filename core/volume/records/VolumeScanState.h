#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where a volume's scan stands: none run yet, running, stopped before it finished (the partial tree
// kept), or finished.
enum class VolumeScanState { idle, scanning, aborted, complete };

template <>
struct RawValueNames<VolumeScanState> {
  static constexpr std::array<std::string_view, 4> names{"idle", "scanning", "aborted", "complete"};
};

}  // namespace quorrel
