/*
 * Turns a presentation and a time into what the chip shows, and that into a spoken label. No timer
 * runs here: a cancellation note goes away only when appearance() is asked again with a later
 * time.
 */
#include "Quorrel/viewer/window/AccessWaitChip.h"

namespace quorrel {

AccessWaitChip::Appearance AccessWaitChip::appearance(const std::optional<AccessWaitPresentation>& presentation,
                                                      Clock::TimePoint now) const {
  if (!presentation) {
    return Appearance::hidden;
  }
  switch (presentation->state) {
    case AccessWaitPresentation::State::active:
      return Appearance::waiting;
    case AccessWaitPresentation::State::failed:
      // Only the dismissed id is hidden, so a later failure with a new id shows again.
      return dismissedFailureID == presentation->failedID ? Appearance::hidden : Appearance::failure;
    case AccessWaitPresentation::State::cancelled:
      // A wait cancelled at 10 s shows until just before 14 s; at 14 s it is hidden.
      return now - presentation->endedAt < cancellationNoteDuration ? Appearance::cancellation : Appearance::hidden;
  }
  return Appearance::hidden;
}

std::string AccessWaitChip::accessibilityLabel(Appearance appearance, AccessWaitKind kind) {
  const std::string waiting(accessWaitText(kind));
  switch (appearance) {
    case Appearance::hidden:
      return {};
    case Appearance::waiting:
      return waiting;
    case Appearance::failure:
      return "Access not saved. " + waiting + ".";
    case Appearance::cancellation:
      return "Closed without a selection. " + waiting + ".";
  }
  return {};
}

}  // namespace quorrel
