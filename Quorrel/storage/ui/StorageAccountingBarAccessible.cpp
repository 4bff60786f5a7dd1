/*
 * Presents a painted canvas to assistive technology as a group of button interfaces that have no
 * widget of their own. One numbering runs through all of it: 0-3 are segments and 4-7 the legend
 * entries of the same bands. The group hands out children by that number and turns a screen point
 * into one of them. A child stores just a guarded canvas pointer and its number, so its text,
 * place, state and press are passed to the canvas at the moment of the call.
 */
#include "Quorrel/storage/ui/StorageAccountingBarAccessible.h"

#include <QPointer>
#include <QWindow>

#include "Quorrel/storage/ui/StorageAccountingBar.h"
#include "Quorrel/widgets/ui/AccessibleFactory.h"

namespace quorrel {
namespace {

// Must match the number of rectangles the canvas returns, since the lookups below index those
// vectors without checking their size.
constexpr int kBandCount = 4;

// One segment (index 0-3) or legend entry (4-7), read from the bar each time it is asked, so it
// follows a new result or selection without being remade.
class StorageBandAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  StorageBandAccessible(StorageAccountingBarCanvas* canvas, int index) : canvas_(canvas), index_(index) {}

  // There is no QObject behind a child, so validity follows the canvas: the QPointer turns null
  // once the canvas is destroyed, even if this interface is still held.
  bool isValid() const override { return !canvas_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    StorageAccountingBarCanvas* canvas = canvas_.data();
    // windowHandle() belongs to the top-level widget and is null while that has no native window.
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
    // Rounds outwards, so the reported rectangle covers the whole painted one: x 10.4 with width
    // 20.3 ends at 30.7 and becomes 10 to 31, a width of 21.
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
    // The cast matters because the class has two bases: the caller gets a bare pointer and reads
    // it as the action interface, so it must point at that base and not at the start of the
    // object.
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
  // Folds both halves of the numbering onto band order: index 6 is not a segment, and 6 % 4 = 2
  // makes it the legend entry of the third band.
  std::size_t bandIndex() const { return static_cast<std::size_t>(index_ % kBandCount); }

  QPointer<StorageAccountingBarCanvas> canvas_;
  int index_;
};

}  // namespace

StorageAccountingBarAccessible::StorageAccountingBarAccessible(StorageAccountingBarCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::Grouping),
      elements_([canvas](int index) { return new StorageBandAccessible(canvas, index); }) {}

StorageAccountingBarCanvas* StorageAccountingBarAccessible::canvas() const {
  return static_cast<StorageAccountingBarCanvas*>(widget());
}

int StorageAccountingBarAccessible::childCount() const { return 2 * kBandCount; }

QAccessibleInterface* StorageAccountingBarAccessible::child(int index) const {
  // Indexes outside 0-7 end here with null and never reach the table.
  return index >= 0 && index < childCount() ? elements_.element(index) : nullptr;
}

int StorageAccountingBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return elements_.indexOf(child);
}

// Takes screen coordinates, maps them into the canvas and tests each band's segment before its
// legend entry. A point on neither, such as a gap in the legend, gives null.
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
  installAccessibleFactory<StorageAccountingBarCanvas, StorageAccountingBarAccessible>();
}

}  // namespace quorrel
