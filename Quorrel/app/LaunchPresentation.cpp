/*
 * Picks the launch's presentation mode, falling back to dock and menu bar whenever the stored text
 * yields none.
 */
#include "Quorrel/app/LaunchPresentation.h"

namespace quorrel {

PresentationMode presentationModeAtLaunch(const std::optional<std::string>& stored, bool isRecoverySession) {
  if (isRecoverySession || !stored) {
    return PresentationMode::dockAndMenuBar;
  }
  return fromRawValue<PresentationMode>(*stored).value_or(PresentationMode::dockAndMenuBar);
}

}  // namespace quorrel
