#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/CoordinatedViewer.h"
#include "Quorrel/coordinator/ViewerWindowHosting.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// An open viewer as the menus list it.
struct OpenViewerDescriptor {
  std::string id;  // the root URL
  std::string rootPath;
  friend bool operator==(const OpenViewerDescriptor&, const OpenViewerDescriptor&) = default;
};

// The windows of the scan roots, at most one of each kind per root: its viewer, its scan
// placeholder, the window of its forgotten scan. In the shared arrangement (the default) a newly
// placed window takes over another root's window at its frame and every other root's window
// closes; with a window per volume each keeps its own. Main queue only.
class ViewerWindowArrangement {
 public:
  using Viewers = std::map<std::string, std::shared_ptr<CoordinatedViewer>>;
  using HostedWindows = std::map<std::string, std::shared_ptr<ViewerWindowHosting>>;
  enum class HostedKind { scanPlaceholder, forgottenScan };

  struct Environment {
    std::function<HostedWindowIdentity()> keyWindow;  // none: no window has the focus
    std::function<bool()> separateWindowPerVolume;
    // A viewer's window was taken over by another root's: its root forgets the viewer.
    std::function<void(const std::string& rootURL)> viewerWindowDidClose;
  };

  explicit ViewerWindowArrangement(Environment environment);

  const Viewers& viewers() const { return viewers_; }
  // The root's open viewer; none without one.
  std::shared_ptr<CoordinatedViewer> viewer(const std::string& rootURL) const;
  // The model of the viewer whose root path is `rootPath`; none without one.
  std::shared_ptr<DuplicateAnalysisViewer> viewerViewModel(const std::string& rootPath) const;
  const HostedWindows& scanPlaceholderWindowControllers() const { return hosted_->scanPlaceholders; }
  const HostedWindows& forgottenScanWindowControllers() const { return hosted_->forgottenScans; }
  const std::vector<OpenViewerDescriptor>& openViewers() const { return openViewers_; }

  void insertViewer(const std::string& rootURL, std::shared_ptr<CoordinatedViewer> viewer);
  std::shared_ptr<CoordinatedViewer> removeViewer(const std::string& rootURL);
  // Removes the root's hosted window of that kind from its table; none without one.
  std::shared_ptr<ViewerWindowHosting> removeHostedWindow(HostedKind kind, const std::string& rootURL);
  // Lists the open viewers again, sorted by root path.
  void refreshOpenViewers();

  // Puts `controller` into its table through `enter`, taking over another root's window in the
  // shared arrangement, then closes every other root's window there.
  void placeHostedWindow(const std::shared_ptr<ViewerWindowHosting>& controller, const std::string& rootURL,
                         const std::function<void()>& enter);
  // Places and fronts a placeholder or forgotten-scan window; its close removes it again.
  void showHostedWindow(HostedKind kind, const std::string& rootURL, std::shared_ptr<ViewerWindowHosting> controller);
  // Keeps a forgotten-scan window that already adopted its window; its close removes it again.
  void keepHostedWindow(HostedKind kind, const std::string& rootURL, std::shared_ptr<ViewerWindowHosting> controller);
  // The root's own placeholder or forgotten-scan window becomes its viewer's.
  void takeOverOwnWindow(const std::string& rootURL, CoordinatedViewer& viewer);
  // In the shared arrangement closes every window but `keeping`'s.
  void enforceSharedWindow(const std::optional<std::string>& keeping);
  // The root whose window survives a switch to the shared arrangement.
  std::optional<std::string> preferredViewerRoot() const;
  // Runs `changed` on `queue` each time the window-mode setting changes, while this is alive.
  void installViewerWindowModeObserver(NotificationCenter& notifications, Executor& queue,
                                       std::function<void()> changed);

  // Lets every window go (viewers first), for the coordinator's shut-down.
  Viewers takeViewers();
  std::vector<std::shared_ptr<ViewerWindowHosting>> takeHostedWindows();
  void stop();

 private:
  // The hosted windows live apart so that a close handler can hold them weakly.
  struct Hosted {
    HostedWindows scanPlaceholders;
    HostedWindows forgottenScans;
    HostedWindows& table(HostedKind kind) {
      return kind == HostedKind::scanPlaceholder ? scanPlaceholders : forgottenScans;
    }
  };

  std::optional<std::pair<std::string, std::shared_ptr<ViewerWindowHosting>>> replacementWindowCandidate(
      const std::string& rootURL) const;
  void dropHostedWindowController(const std::string& rootURL);
  std::shared_ptr<ViewerWindowHosting> windowOf(const std::string& rootURL) const;
  void removeOnClose(HostedKind kind, const std::string& rootURL, const std::shared_ptr<ViewerWindowHosting>& controller);

  Environment environment_;
  Viewers viewers_;
  std::shared_ptr<Hosted> hosted_ = std::make_shared<Hosted>();
  std::vector<OpenViewerDescriptor> openViewers_;
  std::optional<NotificationObserverToken> windowModeObserver_;
};

}  // namespace quorrel
