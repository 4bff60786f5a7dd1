#pragma once

#include <QImage>

namespace quorrel {

// Pictures of the viewer window's small controls on their own, drawn offscreen at the
// application's scale and in its palette, for reviewers to look at.

// Toasts: a success, an error whose five-line message is cut to two, work pending, one with Undo,
// and one with a recovery location and both its buttons.
QImage actionToastsPreviewImage();

// Access chips: waiting, renewing, "Access not saved" with its popover open, and the note after a
// cancellation.
QImage accessChipsPreviewImage();

// The AI-model pattern swatch at its 34 x 18 beside the sentence it illustrates.
QImage patternSwatchPreviewImage();

}  // namespace quorrel
