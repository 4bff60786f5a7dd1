/*
 * Decides which window each scan root uses, and in the shared arrangement passes one window
 * between roots. Viewers sit in one map, the two hosted kinds in tables that close handlers reach
 * weakly. Placing a window detaches another root's, enters the new controller, drops the old one,
 * lets the new one adopt the window, then closes what other roots still show. The menu list is a
 * separate snapshot, renewed by refreshOpenViewers after the viewers change.
 */
#include "Quorrel/coordinator/ViewerWindowArrangement.h"

#include <algorithm>

#include "Quorrel/preferences/SettingsNotifications.h"

namespace quorrel {
namespace {

// The root other than `exceptRoot` whose controller shows `window`; none when none does.
template <class Controller>
std::optional<std::string> rootWithWindow(const std::map<std::string, std::shared_ptr<Controller>>& table,
                                          HostedWindowIdentity window, const std::string& exceptRoot) {
  for (const auto& [root, controller] : table) {
    if (root != exceptRoot && controller->windowIdentity() == window) {
      return root;
    }
  }
  return std::nullopt;
}

}  // namespace

ViewerWindowArrangement::ViewerWindowArrangement(Environment environment) : environment_(std::move(environment)) {}

std::shared_ptr<CoordinatedViewer> ViewerWindowArrangement::viewer(const std::string& rootURL) const {
  const auto found = viewers_.find(rootURL);
  return found != viewers_.end() ? found->second : nullptr;
}

std::shared_ptr<DuplicateAnalysisViewer> ViewerWindowArrangement::viewerViewModel(const std::string& rootPath) const {
  // The map is keyed by URL, so a path needs a walk; with equal paths the smallest URL wins.
  for (const auto& [rootURL, viewer] : viewers_) {
    if (viewer->rootPath() == rootPath) {
      return viewer->duplicateAnalysisViewer();
    }
  }
  return nullptr;
}

void ViewerWindowArrangement::insertViewer(const std::string& rootURL, std::shared_ptr<CoordinatedViewer> viewer) {
  viewers_.insert_or_assign(rootURL, std::move(viewer));
}

std::shared_ptr<CoordinatedViewer> ViewerWindowArrangement::removeViewer(const std::string& rootURL) {
  const auto removed = viewers_.extract(rootURL);
  return removed ? removed.mapped() : nullptr;
}

std::shared_ptr<ViewerWindowHosting> ViewerWindowArrangement::removeHostedWindow(HostedKind kind,
                                                                                 const std::string& rootURL) {
  const auto removed = hosted_->table(kind).extract(rootURL);
  return removed ? removed.mapped() : nullptr;
}

void ViewerWindowArrangement::refreshOpenViewers() {
  std::vector<OpenViewerDescriptor> viewers;
  for (const auto& [rootURL, viewer] : viewers_) {
    viewers.push_back({rootURL, viewer->rootPath()});
  }
  // Viewers with equal paths keep the map's URL order.
  std::ranges::stable_sort(viewers, {}, &OpenViewerDescriptor::rootPath);
  openViewers_ = std::move(viewers);
}

void ViewerWindowArrangement::placeHostedWindow(const std::shared_ptr<ViewerWindowHosting>& controller,
                                                const std::string& rootURL, const std::function<void()>& enter) {
  if (!environment_.separateWindowPerVolume()) {
    if (const auto candidate = replacementWindowCandidate(rootURL)) {
      // A candidate may have no window to give. Then `enter` is not run here, and
      // enforceSharedWindow below closes the candidate instead.
      if (std::optional<DetachedHostedWindow> window = candidate->second->detachWindow()) {
        // The new entry is in place before the old one goes, so viewerWindowDidClose runs with it
        // present. `window` keeps the detached window alive across both steps.
        enter();
        dropHostedWindowController(candidate->first);
        controller->adoptWindow(std::move(*window));
      }
    }
  }
  enforceSharedWindow(rootURL);
}

std::shared_ptr<ViewerWindowHosting> ViewerWindowArrangement::windowOf(const std::string& rootURL) const {
  // The order viewer, placeholder, forgotten scan matches dropHostedWindowController, so for a
  // root with several entries the controller detached is also the one dropped.
  if (const auto viewer = viewers_.find(rootURL); viewer != viewers_.end()) {
    return viewer->second;
  }
  for (const HostedWindows* table : {&hosted_->scanPlaceholders, &hosted_->forgottenScans}) {
    if (const auto found = table->find(rootURL); found != table->end()) {
      return found->second;
    }
  }
  return nullptr;
}

std::optional<std::pair<std::string, std::shared_ptr<ViewerWindowHosting>>>
ViewerWindowArrangement::replacementWindowCandidate(const std::string& rootURL) const {
  // The focused window is preferred. A null key is not looked up, as it could equal the identity
  // of a controller that has given up its window.
  if (const HostedWindowIdentity key = environment_.keyWindow ? environment_.keyWindow() : nullptr) {
    std::optional<std::string> found = rootWithWindow(viewers_, key, rootURL);
    if (!found) {
      found = rootWithWindow(hosted_->scanPlaceholders, key, rootURL);
    }
    if (!found) {
      found = rootWithWindow(hosted_->forgottenScans, key, rootURL);
    }
    if (found) {
      return std::pair(*found, windowOf(*found));
    }
  }
  // The tables are ordered by root URL, so the first other root met in each is its smallest.
  std::optional<std::string> smallest;
  // Carries the smallest root across the three calls: placing a, with placeholder c and viewers a
  // and b, gives c and then b, since a itself is excluded.
  const auto consider = [&](const auto& table) {
    for (const auto& [root, controller] : table) {
      if (root != rootURL && (!smallest || root < *smallest)) {
        smallest = root;
      }
    }
  };
  consider(hosted_->scanPlaceholders);
  consider(hosted_->forgottenScans);
  consider(viewers_);
  if (!smallest) {
    return std::nullopt;
  }
  return std::pair(*smallest, windowOf(*smallest));
}

void ViewerWindowArrangement::dropHostedWindowController(const std::string& rootURL) {
  if (viewers_.contains(rootURL)) {
    // Removing the viewer is left to this callback; the hosted tables are erased directly.
    environment_.viewerWindowDidClose(rootURL);
  } else if (!hosted_->scanPlaceholders.erase(rootURL)) {
    hosted_->forgottenScans.erase(rootURL);
  }
}

void ViewerWindowArrangement::enforceSharedWindow(const std::optional<std::string>& keeping) {
  if (environment_.separateWindowPerVolume()) {
    return;
  }
  // Copies: each close handler removes its controller from the tables.
  std::vector<std::shared_ptr<ViewerWindowHosting>> closing;
  for (const auto& [root, viewer] : viewers_) {
    // With no `keeping` the comparison holds for every root, so every window is closed.
    if (root != keeping) {
      closing.push_back(viewer);
    }
  }
  for (const HostedWindows* table : {&hosted_->scanPlaceholders, &hosted_->forgottenScans}) {
    for (const auto& [root, controller] : *table) {
      if (root != keeping) {
        closing.push_back(controller);
      }
    }
  }
  for (const auto& controller : closing) {
    // `closing` still owns the controller when its close handler erases the table's reference.
    controller->closeWindow();
  }
}

std::optional<std::string> ViewerWindowArrangement::preferredViewerRoot() const {
  if (const HostedWindowIdentity key = environment_.keyWindow ? environment_.keyWindow() : nullptr) {
    if (std::optional<std::string> found = rootWithWindow(viewers_, key, {})) {
      return found;
    }
    if (std::optional<std::string> found = rootWithWindow(hosted_->scanPlaceholders, key, {})) {
      return found;
    }
  }
  std::optional<std::string> smallest;
  if (!viewers_.empty()) {
    smallest = viewers_.begin()->first;
  }
  const HostedWindows& placeholders = hosted_->scanPlaceholders;
  // Each map's first key is its smallest, so comparing two keys is enough: viewers from b and
  // placeholders from a give a. Forgotten scans are not considered, here or for the key window.
  if (!placeholders.empty() && (!smallest || placeholders.begin()->first < *smallest)) {
    smallest = placeholders.begin()->first;
  }
  return smallest;
}

void ViewerWindowArrangement::removeOnClose(HostedKind kind, const std::string& rootURL,
                                            const std::shared_ptr<ViewerWindowHosting>& controller) {
  // The controller keeps this handler, so a strong reference to itself would be a cycle. The
  // tables are held weakly too, which makes a close after the arrangement is gone do nothing.
  controller->setOnWindowWillClose(
      [weak = std::weak_ptr(hosted_), kind, rootURL, closing = std::weak_ptr(controller)] {
        const auto hosted = weak.lock();
        if (!hosted) {
          return;
        }
        HostedWindows& table = hosted->table(kind);
        // A newer controller may have taken the root's entry meanwhile; a late close of the older
        // one must leave it alone.
        if (const auto open = table.find(rootURL); open != table.end() && open->second == closing.lock()) {
          table.erase(open);
        }
      });
}

void ViewerWindowArrangement::showHostedWindow(HostedKind kind, const std::string& rootURL,
                                               std::shared_ptr<ViewerWindowHosting> controller) {
  removeOnClose(kind, rootURL, controller);
  HostedWindows& table = hosted_->table(kind);
  placeHostedWindow(controller, rootURL, [&] { table.insert_or_assign(rootURL, controller); });
  // Needed when no window was taken over, since `enter` did not run; otherwise it repeats the same
  // assignment.
  table.insert_or_assign(rootURL, controller);
  controller->bringToFront();
}

void ViewerWindowArrangement::keepHostedWindow(HostedKind kind, const std::string& rootURL,
                                               std::shared_ptr<ViewerWindowHosting> controller) {
  removeOnClose(kind, rootURL, controller);
  hosted_->table(kind).insert_or_assign(rootURL, std::move(controller));
}

void ViewerWindowArrangement::takeOverOwnWindow(const std::string& rootURL, CoordinatedViewer& viewer) {
  if (const auto placeholder = hosted_->scanPlaceholders.extract(rootURL)) {
    if (std::optional<DetachedHostedWindow> window = placeholder.mapped()->detachWindow()) {
      viewer.adoptWindow(std::move(*window));
      // A successful placeholder leaves any forgotten-scan entry untouched. A placeholder with no
      // window has already left its table, and the forgotten scan is tried next.
      return;
    }
  }
  if (const auto forgotten = hosted_->forgottenScans.extract(rootURL)) {
    if (std::optional<DetachedHostedWindow> window = forgotten.mapped()->detachWindow()) {
      viewer.adoptWindow(std::move(*window));
    }
  }
}

void ViewerWindowArrangement::installViewerWindowModeObserver(NotificationCenter& notifications, Executor& queue,
                                                              std::function<void()> changed) {
  // One token is held, so installing again replaces the earlier observer.
  windowModeObserver_ =
      notifications.addObserver(std::string(settings_notifications::viewerWindowModeChanged), queue,
                                [changed = std::move(changed)](const Notification&) { changed(); });
}

ViewerWindowArrangement::Viewers ViewerWindowArrangement::takeViewers() {
  // The map is emptied as it is handed over, so callbacks during shut-down find no viewers here.
  return std::exchange(viewers_, {});
}

std::vector<std::shared_ptr<ViewerWindowHosting>> ViewerWindowArrangement::takeHostedWindows() {
  std::vector<std::shared_ptr<ViewerWindowHosting>> windows;
  for (HostedWindows* table : {&hosted_->scanPlaceholders, &hosted_->forgottenScans}) {
    // With the tables emptied first, a close handler running later finds no entry to erase.
    for (auto& [rootURL, controller] : std::exchange(*table, {})) {
      windows.push_back(std::move(controller));
    }
  }
  return windows;
}

void ViewerWindowArrangement::stop() {
  openViewers_.clear();
  windowModeObserver_.reset();
}

}  // namespace quorrel
