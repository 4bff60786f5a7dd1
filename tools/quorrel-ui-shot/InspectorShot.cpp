/*
 * Opens the item inspector on a viewer's model, waits for its loader to settle and grabs the
 * window. If the shot saved a starting scan, the wait also covers the comparison with it, which
 * can arrive after the rest of the content.
 */
#include "tools/quorrel-ui-shot/InspectorShot.h"

#include "Quorrel/viewer/browsers/ui/ItemInspectorWindowController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {

namespace {

constexpr int inspectorShotLimitMs = 20'000;

bool inspectorShotComparisonSettled(const ItemInspectorLoader& loader) {
  // Sections exist only in the Ready state, so any other state counts as not settled.
  const auto* ready = std::get_if<ItemInspectorLoader::Ready>(&*loader.state);
  if (ready == nullptr) {
    return false;
  }
  for (const ItemInspectorSection& section : ready->presentation.sections) {
    for (const ItemInspectorField& field : section.fields) {
      if (field.id == ItemInspectorField::ID::baselineStatus) {
        return field.state != ItemInspectorField::State::unavailable;
      }
    }
  }
  // No baseline field means there is no comparison to wait for.
  return true;
}

}  // namespace

std::expected<QPixmap, std::string> renderInspectorWindow(ViewerViewModel& model, const ShotRequest& request) {
  const std::unique_ptr<ViewerAuxiliaryWindow> made = ItemInspectorWindowController::factory(
      MainQueue::shared(), NotificationCenter::defaultCenter(), nullptr, true)(
      model, {.showAction = [](const UnreadableItemsSnapshot&) {}});  // as the app: the coverage report can open the list
  auto& inspector = static_cast<ItemInspectorWindowController&>(*made);
  QWidget* window = inspector.window();
  if (const auto size = request.configuration.viewerWindowSize) {
    // Qt does not size a window below its minimum, so a smaller request lowers that first: a
    // minimum of 400 and a request of 300 give 300, while a request of 600 leaves 400.
    window->setMinimumSize(std::min(window->minimumWidth(), static_cast<int>(size->width)),
                           std::min(window->minimumHeight(), static_cast<int>(size->height)));
    window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  inspector.present(std::nullopt);
  ItemInspectorLoader& loader = inspector.loader();
  // The result is not checked: after 20 s the window is drawn as it stands.
  runViewerShotLoopUntil(
      [&] {
        return !std::holds_alternative<ItemInspectorLoader::Loading>(*loader.state) &&
               (!request.viewer.saveStartingScan || inspectorShotComparisonSettled(loader));
      },
      inspectorShotLimitMs);
  runViewerShotLoopUntil([] { return false; }, 100);
  QPixmap picture = window->grab();
  inspector.close();
  if (picture.isNull()) {
    return std::unexpected("the inspector window could not be drawn");
  }
  return picture;
}

}  // namespace quorrel
