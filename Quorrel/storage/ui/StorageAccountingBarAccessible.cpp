#include "Quorrel/storage/ui/StorageAccountingBarAccessible.h"

#include <QPointer>
#include <QWindow>

#include <mutex>

#include "Quorrel/storage/ui/StorageAccountingBar.h"

namespace quorrel {
namespace {

constexpr int kBandCount = 4;

// One segment (index 0-3) or legend entry (4-7), read from the bar each time it is asked, so it
// follows a new result or selection without being remade.
class StorageBandAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  StorageBandAccessible(StorageAccountingBarCanvas* canvas, int index) : canvas_(canvas), index_(index) {}

  bool isValid() const override { return !canvas_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    StorageAccountingBarCanvas* canvas = canvas_.data();
    return canvas != nullptr ? canvas->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(canvas_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    StorageAccountingBarCanvas* canvas = canvas_.data();
    if (canvas == nullptr) {
      return {};
    }
    const StorageAccountingBarCanvas::BandAccessibility band = canvas->bandAccessibility(bandIndex(), isSegment());
    switch (kind) {
      case QAccessible::Name: return QString::fromStdString(band.label);
      case QAccessible::Value: return QString::fromStdString(band.value);
      case QAccessible::Description: return QString::fromStdString(band.hint);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    StorageAccountingBarCanvas* canvas = canvas_.data();
    if (canvas == nullptr) {
      return {};
    }
    const QRect local = (isSegment() ? canvas->segmentRects() : canvas->legendRects())[bandIndex()].toAlignedRect();
    return {canvas->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    StorageAccountingBarCanvas* canvas = canvas_.data();
    state.invalid = canvas == nullptr;
    // A segment of no width draws nothing a pointer could reach.
    state.invisible = canvas != nullptr && isSegment() && canvas->segmentRects()[bandIndex()].width() <= 0;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (StorageAccountingBarCanvas* canvas = canvas_.data(); canvas != nullptr && name == pressAction()) {
      canvas->pressBand(bandIndex());
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool isSegment() const { return index_ < kBandCount; }
  std::size_t bandIndex() const { return static_cast<std::size_t>(index_ % kBandCount); }

  QPointer<StorageAccountingBarCanvas> canvas_;
  int index_;
};

}  // namespace

StorageAccountingBarAccessible::StorageAccountingBarAccessible(StorageAccountingBarCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::Grouping) {}

StorageAccountingBarAccessible::~StorageAccountingBarAccessible() {
  for (const QAccessible::Id id : elements_) {
    if (id != 0) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }
}

StorageAccountingBarCanvas* StorageAccountingBarAccessible::canvas() const {
  return static_cast<StorageAccountingBarCanvas*>(widget());
}

int StorageAccountingBarAccessible::childCount() const { return static_cast<int>(elements_.size()); }

QAccessibleInterface* StorageAccountingBarAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) {
    return nullptr;
  }
  QAccessible::Id& id = elements_[static_cast<std::size_t>(index)];
  if (id == 0) {
    id = QAccessible::registerAccessibleInterface(new StorageBandAccessible(canvas(), index));
  }
  return QAccessible::accessibleInterface(id);
}

int StorageAccountingBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (std::size_t index = 0; index < elements_.size(); ++index) {
    if (elements_[index] != 0 && QAccessible::accessibleInterface(elements_[index]) == child) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

QAccessibleInterface* StorageAccountingBarAccessible::childAt(int x, int y) const {
  const QPointF local = canvas()->mapFromGlobal(QPoint(x, y));
  const std::vector<QRectF> segments = canvas()->segmentRects();
  const std::vector<QRectF> legend = canvas()->legendRects();
  for (int index = 0; index < kBandCount; ++index) {
    if (segments[static_cast<std::size_t>(index)].width() > 0 && segments[static_cast<std::size_t>(index)].contains(local)) {
      return child(index);
    }
    if (legend[static_cast<std::size_t>(index)].contains(local)) {
      return child(kBandCount + index);
    }
  }
  return nullptr;
}

void StorageAccountingBarAccessible::install() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      auto* canvas = dynamic_cast<StorageAccountingBarCanvas*>(object);
      return canvas != nullptr ? new StorageAccountingBarAccessible(canvas) : nullptr;
    });
  });
}

}  // namespace quorrel
