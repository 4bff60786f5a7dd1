#pragma once

#include <QWidget>

#include <functional>

namespace quorrel {

class DockIconRenderer;

// The About tab: the running build's icon, name, version, edition, date and commit, and the
// help, web and feedback buttons. It reads the bundle information afresh each time it is made.
class AboutTabView final : public QWidget {
 public:
  // `dockIcons` draws the icon (none: the artwork is read here).
  AboutTabView(std::function<void()> showFeedbackComposer, DockIconRenderer* dockIcons, QWidget* parent = nullptr);
};

}  // namespace quorrel
