#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a viewer's selected (or requested) visualisation has published its result for the
// current index version.
enum class QuorrelCLIViewerPublicationState { absent, settled, inFlight, notPublished, unsupported, timedOut, unavailable };

template <>
struct RawValueNames<QuorrelCLIViewerPublicationState> {
  static constexpr std::array<std::string_view, 7> names{"absent",      "settled",   "in_flight",  "not_published",
                                                         "unsupported", "timed_out", "unavailable"};
};

}  // namespace quorrel
