/*
 * Answers with the error alternative, never a zero-filled geometry, so callers must check before
 * reading insets or areas.
 */
#include "platform/desktop/ScreenNotchGeometry.h"

namespace quorrel {

std::expected<ScreenNotchGeometry, ScreenNotchUnavailable> mainScreenNotchGeometry() {
  return std::unexpected(
      ScreenNotchUnavailable{"This desktop reports no camera notch or top safe area for its screens."});
}

}  // namespace quorrel
