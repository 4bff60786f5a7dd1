#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How complete a figure is. `complete` is the only state without reasons; the other three are
// the qualified states.
enum class CompletenessState { complete, partial, estimated, unavailable };

template <>
struct RawValueNames<CompletenessState> {
  static constexpr std::array<std::string_view, 4> names{"complete", "partial", "estimated", "unavailable"};
};

}  // namespace quorrel
