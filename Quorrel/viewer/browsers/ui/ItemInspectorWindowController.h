#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"
#include "Quorrel/viewer/browsers/ItemInspectorLoader.h"
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorHostView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// What the inspector's buttons do outside the inspector.
struct ItemInspectorActionRouter {
  std::function<bool(const std::string& path)> copyPathHandler;  // false: the clipboard took nothing
  std::function<bool(const std::string& path)> openHandler;      // false: nothing opened it
  std::function<void(const std::string& path)> quickLookHandler;
  std::function<void(ActionRequest)> submitHandler;
};

// A viewer's item inspector window: keeps the loader's selection in step with the viewer's
// selected item while the window is open, shows the loader's state and carries out the buttons.
// One per viewer, reused after closing. Main queue only.
class ItemInspectorWindowController final : public QObject, public ViewerAuxiliaryWindow {
 public:
  struct Providers {
    std::function<bool()> safeMode;             // Read-Only Mode is on
    std::function<bool()> includesCompression;  // the build offers Compress
    // How the coverage report opens the viewer's Unreadable Items window; none: it cannot.
    UnreadableItemsEnvironmentActions unreadableItemsActions = {};
  };
  // Makes a viewer's inspector, given how its Unreadable Items window opens.
  using Factory =
      std::function<std::unique_ptr<ViewerAuxiliaryWindow>(ViewerViewModel& model, UnreadableItemsEnvironmentActions)>;

  ItemInspectorWindowController(std::shared_ptr<ViewerViewModel> model, std::unique_ptr<ItemInspectorLoader> loader,
                                ItemInspectorActionRouter router, Providers providers,
                                NotificationCenter& notifications, Executor& mainQueue);
  ~ItemInspectorWindowController() override;

  // The viewer's factory for its Inspector command: a loader that asks the viewer's volume
  // actor, the clipboard, the desktop's opener, the shared preview and the viewer's actions.
  static Factory factory(Executor& mainQueue, NotificationCenter& notifications,
                         std::shared_ptr<QuickLookCoordinator> quickLook, bool includesCompression);
  static std::string windowTitle(std::string_view rootPath);

  // Opens (or reopens) the window for the viewer's selection; nothing without a selection.
  void present(const std::optional<std::string>& bandID) override;
  void close() override;

  void synchronize(bool force);
  void perform(const ItemInspectorActionDescriptor& action);

  QWidget* window() const { return window_; }
  ItemInspectorHostView* host() const { return host_; }
  ItemInspectorLoader& loader() { return *loader_; }
  bool isActive() const { return isActive_; }
  bool isObservingReadOnlyMode() const { return safeModeObserver_.has_value(); }

  static constexpr std::string_view failureMessage = "Action unavailable";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void observeReadOnlyMode();
  void deactivate();
  void observeModel();
  void render();
  void showFailureSheet(const std::string& title);

  std::shared_ptr<ViewerViewModel> model_;
  std::unique_ptr<ItemInspectorLoader> loader_;
  ItemInspectorActionRouter router_;
  Providers providers_;
  NotificationCenter& notifications_;
  Executor& mainQueue_;
  std::optional<NotificationObserverToken> safeModeObserver_;
  bool isActive_ = false;
  QPointer<QWidget> window_;
  ItemInspectorHostView* host_ = nullptr;
  std::vector<ObservationToken> modelObservations_;
  ObservationToken loaderObservation_;
  std::optional<TreemapLayoutKey> lastTreemapKey_;
  // Read-Only Mode changes arrive through the main queue: one that comes after the controller
  // went finds nothing.
  std::shared_ptr<ItemInspectorWindowController*> self_ = std::make_shared<ItemInspectorWindowController*>(this);
};

}  // namespace quorrel
