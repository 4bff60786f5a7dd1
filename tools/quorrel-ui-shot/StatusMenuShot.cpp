/*
 * Draws the tray's status menu, or its update-limit submenu, into an image without opening it on
 * screen. A stand-alone menu source describes at most one scanned root, buildStatusMenu turns that
 * source and the settings into a model, and a StatusItemController turns the model into a real
 * QMenu. The menu is then sized and grabbed. The order matters: the submenu can be looked up only
 * after the model's items are in the menu.
 */
#include "tools/quorrel-ui-shot/StatusMenuShot.h"

#include <QPixmap>

#include "Quorrel/app/MainMenuModel.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/tray/StatusMenuContent.h"
#include "Quorrel/tray/ui/StatusItemController.h"
#include "Quorrel/viewer/content/PathDisplayName.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {
namespace {

// The state the menu is drawn from: the scanned root watched live in an open viewer.
struct ShotStatusMenuSource final : StatusMenuSource {
  // Keyed by root URL. It is a member because handles() returns a reference to it, so the map must
  // live as long as the source.
  std::map<std::string, VolumeActorHandle> handleMap;
  std::vector<VolumeInfo> sources;
  std::vector<OpenViewerDescriptor> viewers;

  // Without a scan root all three containers stay empty, and the menu is built as if nothing were
  // scanned or open.
  explicit ShotStatusMenuSource(const std::optional<std::string>& scanRoot) {
    if (!scanRoot) {
      return;
    }
    const VolumeInfo root = VolumeInfo::make(*scanRoot, ScanRootKind::directory, std::nullopt, displayName(*scanRoot),
                                             true, false, false, true, "ext4", std::nullopt);
    sources = {root};
    VolumeActorHandle handle;
    handle.id = root.rootURL;
    handle.info = root;
    handle.tier = VolumeTier::liveLocal;
    handle.status = VolumeActorHandleStatus::watching;
    // The map key, the handle's id and the viewer's entry all use the same root URL, so a lookup
    // that starts from one of them finds the others.
    handleMap.emplace(root.rootURL, handle);
    viewers = {{root.rootURL, root.rootURL}};
  }

  DistributionMode distributionMode() const override { return DistributionMode::direct; }
  std::optional<std::string> authorizationErrorMessage() const override { return std::nullopt; }
  std::vector<AuthorizedRoot> authorizedRoots() const override { return {}; }
  std::vector<AuthorizedRootAuthorizationStatus> authorizationStatuses() const override { return {}; }
  std::vector<VolumeInfo> availableVolumes() const override { return sources; }
  std::vector<VolumeInfo> scanSourceVolumes() const override { return sources; }
  const std::map<std::string, VolumeActorHandle>& handles() const override { return handleMap; }
  std::vector<OpenViewerDescriptor> openViewers() const override { return viewers; }
  bool canForgetScan(const std::string& rootURL) const override { return handleMap.contains(rootURL); }
  // Answers for the known root only, with the same watching status the handle carries; keep the
  // two alike or the menu would be given conflicting states.
  std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const override {
    if (!handleMap.contains(rootURL)) return std::nullopt;
    return MenuBarTargetScanState{VolumeActorHandleStatus::watching, std::nullopt, std::nullopt};
  }
  std::optional<PrimaryVisualizationCompleteness> viewerCompleteness(const std::string&) const override {
    return std::nullopt;
  }
  // What this build's update surface says, as the app's menu shows it.
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override {
    // The mode comes from the bundle here, while distributionMode() returns a fixed value, so
    // changing that one does not alter this snapshot.
    return provisionalSoftwareUpdateSnapshot(distributionModeOf(BundleInfo::main()), BundleInfo::main(), nullptr,
                                             false);
  }
};

// Looks at the menu's direct entries only, not inside submenus, and wants the exact text. An
// ordinary command with the same title is skipped because it has no menu. Returns null when none
// matches.
QMenu* submenuTitled(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->menu() && action->text() == title) {
      return action->menu();
    }
  }
  return nullptr;
}

}  // namespace

// `--submenu refresh-rate` draws the update-limit submenu instead of the top menu.
std::expected<QImage, std::string> renderStatusMenuShot(const ShotRequest& request) {
  // Turned down before anything is built, so a mistyped name costs no work and the message quotes
  // it back.
  if (!request.state.empty() && request.state != "refresh-rate") {
    return std::unexpected("the status menu has no submenu \"" + request.state + "\" (try refresh-rate)");
  }
  const ShotStatusMenuSource source(request.configuration.scanRoot);
  // A new user's settings and Feature Guide, never the user's own.
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  const MenuModel model = buildStatusMenu(
      source, StatusMenuSettings::read(*settings, featureGuideMenuPresentation(FeatureGuideProgressStore(std::nullopt),
                                                                               *settings)));
  // The menu pointer below refers to a menu reached through this controller, so the controller has
  // to stay in scope until the picture is taken.
  StatusItemController controller({});
  controller.replaceMenuItems(model);
  QMenu* menu = &controller.menu();
  if (request.state == "refresh-rate") {
    // The title is handed over with its length, so it need not end in a null character.
    menu = submenuTitled(*menu, QString::fromUtf8(refreshRateMenuTitle.data(),
                                                   static_cast<qsizetype>(refreshRateMenuTitle.size())));
    if (menu == nullptr) {
      return std::unexpected("the status menu has no update-limit submenu");
    }
  }
  // The menu is never popped up, so the styling and sizing that showing it would bring are done by
  // hand before the grab.
  menu->ensurePolished();
  menu->resize(menu->sizeHint());
  const QPixmap picture = menu->grab();
  if (picture.isNull()) {
    return std::unexpected("the status menu could not be drawn");
  }
  return picture.toImage();
}

}  // namespace quorrel
