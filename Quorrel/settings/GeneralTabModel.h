#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/DockIconBackground.h"
#include "Quorrel/preferences/PresentationMode.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

std::string_view presentationModeTitle(PresentationMode mode);
std::string_view presentationModeExplanation(PresentationMode mode);

// What the General tab asks of the app coordinator after the viewer window mode changed.
struct ViewerWindowModeActions {
  std::function<void()> applyViewerWindowMode;  // re-arranges the open viewer windows
  std::function<void()> refreshOpenViewers;     // rebuilds the list of open viewers
};

// The General tab: how the app presents itself, its taskbar icon's background and whether each
// volume opens in a window of its own. Each change is written at once; changes made elsewhere
// (Restore Defaults, the tray) are followed while the tab lives.
class GeneralTabModel {
 public:
  GeneralTabModel(std::shared_ptr<UserDefaults> defaults, ViewerWindowModeActions coordinator);

  PresentationMode presentationMode() const { return presentationMode_; }
  DockIconBackground dockIconBackground() const { return dockIconBackground_; }
  bool separateViewerWindowPerVolume() const { return separateViewerWindowPerVolume_; }

  // Each does nothing when the value is the one shown.
  void choosePresentationMode(PresentationMode mode);
  void chooseDockIconBackground(DockIconBackground background);
  void setSeparateViewerWindowPerVolume(bool separate);

  // "White. Applies while Quorrel is running. …", with " (original)" after the icon's own colour.
  std::string dockIconBackgroundCaption() const;
  std::string_view viewerWindowModeCaption() const;

  ObservationSignal<> changed;

 private:
  void presentationModeChanged(PresentationMode mode);
  void dockIconBackgroundChanged(DockIconBackground background);
  void viewerWindowModeChanged(bool separate);

  std::shared_ptr<UserDefaults> defaults_;
  ViewerWindowModeActions coordinator_;
  PresentationMode presentationMode_;
  DockIconBackground dockIconBackground_;
  bool separateViewerWindowPerVolume_;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
