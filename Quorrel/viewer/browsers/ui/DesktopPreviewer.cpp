/*
 * Shows previews through the GNOME previewer over D-Bus and falls back to the app's own panel when
 * the call fails. Requests go out without blocking, and an answer may act only while the presenter
 * lives and no newer request or close has come in. The first such answer of false sends every
 * later preview straight to the panel.
 */
#include "Quorrel/viewer/browsers/ui/DesktopPreviewer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "Quorrel/actions/ui/FileManagerReveal.h"

namespace quorrel {

namespace {

constexpr int kPreviewerTimeoutMilliseconds = 2'000;

QDBusMessage nautilusPreviewerCall(const char* method) {
  return QDBusMessage::createMethodCall("org.gnome.NautilusPreviewer", "/org/gnome/NautilusPreviewer",
                                        "org.gnome.NautilusPreviewer", method);
}

}  // namespace

DesktopPreviewer nautilusPreviewer() {
  const auto show = [](const std::string& uri, std::function<void(bool)> shown) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
      // Answers before `show` returns, so callers must have their state ready before they call it.
      shown(false);
      return;
    }
    QDBusMessage call = nautilusPreviewerCall("ShowFile");
    call << QString::fromStdString(uri) << 0 << false;
    // The answer comes back to this thread's event loop; the watcher goes with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPreviewerTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [shown = std::move(shown)](QDBusPendingCallWatcher* done) {
                       shown(!done->isError());
                       done->deleteLater();
                     });
  };
  const auto close = [] {
    if (QDBusConnection bus = QDBusConnection::sessionBus(); bus.isConnected()) {
      bus.asyncCall(nautilusPreviewerCall("Close"));
    }
  };
  return {show, close};
}

DesktopPreviewerPresenter::DesktopPreviewerPresenter(DesktopPreviewer desktop, std::shared_ptr<QuickLookPresenter> panel)
    : desktop_(std::move(desktop)), panel_(std::move(panel)) {}

// A pending answer holds its own share of this flag and can still read it once the presenter is
// gone.
DesktopPreviewerPresenter::~DesktopPreviewerPresenter() { *alive_ = false; }

bool DesktopPreviewerPresenter::showPanel(const std::string& path) {
  const std::uint64_t generation = ++generation_;
  if (desktopPreviewerMissing_) {
    return panel_->showPanel(path);
  }
  panel_->closePanel();
  // Set before the call because `show` may answer false at once; set afterwards, it would
  // overwrite that answer's reset and report a panel that never appeared.
  desktopShown_ = true;
  const std::string uri = fileManagerURL(path).toString(QUrl::FullyEncoded).toStdString();
  desktop_.show(uri, [this, alive = alive_, generation, path](bool shown) {
    // The flag comes first, as generation_ may no longer exist. After two quick requests, 1 and 2,
    // a failure of 1 is dropped and does not mark the previewer missing.
    if (!*alive || generation != generation_) {
      return;
    }
    if (!shown) {
      desktopShown_ = false;
      desktopPreviewerMissing_ = true;
      panel_->showPanel(path);
    }
  });
  // True means the request was handed over; a later failure opens the panel without telling the
  // caller.
  return true;
}

bool DesktopPreviewerPresenter::isPanelVisible() const { return desktopShown_ || panel_->isPanelVisible(); }

void DesktopPreviewerPresenter::closePanel() {
  ++generation_;  // an answer still on its way shows nothing
  if (desktopShown_) {
    desktop_.close();
  }
  desktopShown_ = false;
  panel_->closePanel();
}

void DesktopPreviewerPresenter::alertFailure(QuickLookFailure failure) { panel_->alertFailure(failure); }

void DesktopPreviewerPresenter::confirmDownload(const std::string& path, std::function<void(bool)> answer) {
  panel_->confirmDownload(path, std::move(answer));
}

}  // namespace quorrel
