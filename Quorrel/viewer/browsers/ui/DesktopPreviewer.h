#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"

namespace quorrel {

// The desktop's previewer: `show` asks it to show the file at a URI and answers later, on the
// main queue, whether it did; `close` closes what it shows.
struct DesktopPreviewer {
  std::function<void(const std::string& uri, std::function<void(bool shown)> shown)> show;
  std::function<void()> close;
};

// The GNOME previewer (org.gnome.NautilusPreviewer on the session bus, given two seconds to
// answer); it answers false at once without a session bus.
DesktopPreviewer nautilusPreviewer();

// Hands each preview to the desktop's previewer and, where it has none or it does not answer, to
// the app's own panel. Alerts and the download question are always the panel's.
class DesktopPreviewerPresenter final : public QuickLookPresenter {
 public:
  DesktopPreviewerPresenter(DesktopPreviewer desktop, std::shared_ptr<QuickLookPresenter> panel);
  ~DesktopPreviewerPresenter() override;

  bool showPanel(const std::string& path) override;
  bool isPanelVisible() const override;
  void closePanel() override;
  void alertFailure(QuickLookFailure failure) override;
  void confirmDownload(const std::string& path, std::function<void(bool)> answer) override;

 private:
  DesktopPreviewer desktop_;
  std::shared_ptr<QuickLookPresenter> panel_;
  std::uint64_t generation_ = 0;  // of the newest request; an older answer changes nothing
  bool desktopShown_ = false;
  bool desktopPreviewerMissing_ = false;  // once it failed, the panel shows every later preview
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel
