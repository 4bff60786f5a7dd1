/*
 * Moves the boundary between the first two panes of an enclosing splitter, by mouse or through
 * accessibility actions. A press records the splitter and the start values, moves compute a
 * position from them, and the release clears both. The accessibility path keeps no such state and
 * looks the splitter up on each call. Both paths end in setDividerPosition(), whose callers must
 * first make sure there are two panes.
 */
#include "Quorrel/viewer/window/ui/BottomFileBrowserSplitDividerGrip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

#include <cmath>

#include "Quorrel/widgets/ui/AccessibleFactory.h"

namespace quorrel {
namespace {

// The grip as a screen reader sees it: a splitter whose value is the file browser's height,
// with increase and decrease actions.
class GripAccessible final : public QAccessibleWidget {
 public:
  explicit GripAccessible(BottomFileBrowserSplitDividerGrip* grip) : QAccessibleWidget(grip, QAccessible::Splitter) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) {
      // Asked of the grip at each query, so it follows drags; without a suitable splitter the
      // value reads as empty.
      const auto value = grip()->accessibilityValue();
      return value ? QString::fromStdString(*value) : QString();
    }
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
  void doAction(const QString& name) override {
    if (name == increaseAction()) {
      grip()->accessibilityIncrement();
    } else if (name == decreaseAction()) {
      grip()->accessibilityDecrement();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // The cast holds because this interface is constructed from a grip and nothing else.
  BottomFileBrowserSplitDividerGrip* grip() const { return static_cast<BottomFileBrowserSplitDividerGrip*>(widget()); }
};

}  // namespace

BottomFileBrowserSplitDividerGrip::BottomFileBrowserSplitDividerGrip(QWidget* parent) : QWidget(parent) {
  installAccessibleFactory<BottomFileBrowserSplitDividerGrip, GripAccessible>();
  setObjectName(QStringLiteral("viewer.split-divider-grip"));
  setAccessibleName(QStringLiteral("Resize File Browser"));
  setAccessibleDescription(
      QStringLiteral("Drag, or adjust with a screen reader, to make the File Browser taller or shorter."));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::SizeVerCursor);
}

double BottomFileBrowserSplitDividerGrip::dividerPosition(const DragState& state, double pointerY) {
  // With the divider at 300 and the press at 500, a pointer at 460 gives 300 + (460 - 500) = 260.
  return state.initialDividerPosition + (pointerY - state.initialPointerY);
}

std::string BottomFileBrowserSplitDividerGrip::heightText(double height) {
  return std::to_string(static_cast<long long>(std::round(height))) + " points high";
}

QSplitter* BottomFileBrowserSplitDividerGrip::stackedSplitter() const {
  for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    if (auto* splitter = qobject_cast<QSplitter*>(ancestor); splitter && splitter->orientation() == Qt::Vertical) {
      return splitter;
    }
  }
  return nullptr;
}

void BottomFileBrowserSplitDividerGrip::setDividerPosition(QSplitter& splitter, int position) {
  // The first two panes share their height; the splitter holds each to its limits.
  QList<int> sizes = splitter.sizes();
  // The sum is kept, so any further panes keep their sizes. From 300 and 200, position 260 gives
  // 260 and 240, while 600 is clamped to 500 and leaves 0.
  const int shared = sizes[0] + sizes[1];
  sizes[0] = std::clamp(position, 0, shared);
  sizes[1] = shared - sizes[0];
  splitter.setSizes(sizes);
}

void BottomFileBrowserSplitDividerGrip::mousePressEvent(QMouseEvent* event) {
  QSplitter* splitter = stackedSplitter();
  if (splitter == nullptr || splitter->count() < 1) {
    splitter_ = nullptr;
    dragState_ = std::nullopt;
    return;
  }
  // Held in a QPointer, which turns null if the splitter is destroyed during a drag;
  // mouseMoveEvent() checks for that.
  splitter_ = splitter;
  // The grip moves along with the divider, so positions relative to the grip would shift under the
  // pointer; window coordinates do not.
  dragState_ = DragState{static_cast<double>(splitter->widget(0)->height()), event->scenePosition().y()};
  event->accept();
}

void BottomFileBrowserSplitDividerGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!splitter_ || splitter_->count() < 2 || !dragState_) {
    return;
  }
  setDividerPosition(*splitter_, static_cast<int>(std::lround(dividerPosition(*dragState_, event->scenePosition().y()))));
  event->accept();
}

void BottomFileBrowserSplitDividerGrip::mouseReleaseEvent(QMouseEvent* event) {
  splitter_ = nullptr;
  dragState_ = std::nullopt;
  event->accept();
}

std::optional<std::string> BottomFileBrowserSplitDividerGrip::accessibilityValue() const {
  const QSplitter* splitter = stackedSplitter();
  if (splitter == nullptr || splitter->count() < 2) {
    return std::nullopt;
  }
  return heightText(splitter->widget(1)->height());
}

bool BottomFileBrowserSplitDividerGrip::moveDividerBy(int delta) {
  QSplitter* splitter = stackedSplitter();
  if (splitter == nullptr || splitter->count() < 2) {
    return false;
  }
  // Starts from the pane's present height, so repeated steps build on what the splitter actually
  // allowed.
  setDividerPosition(*splitter, splitter->widget(0)->height() + delta);
  return true;
}

// The sign is reversed because the position measures the pane above: from 300 and 200, a step of
// -40 gives 260 and 240, a taller file browser.
bool BottomFileBrowserSplitDividerGrip::accessibilityIncrement() { return moveDividerBy(-accessibilityStep); }

bool BottomFileBrowserSplitDividerGrip::accessibilityDecrement() { return moveDividerBy(accessibilityStep); }

}  // namespace quorrel
