/*
 * Gives each painted cell of the density grid an accessible interface, since the cells are not
 * widgets and Qt would otherwise see one blank child-free widget. The grid's interface numbers
 * cells row by row and turns an index, a screen point or the keyboard focus into a child. A cell
 * holds its position and a guarded pointer to the grid, and every answer starts from the grid's
 * current report. A press travels back through the grid's own press path, so the enabled check
 * there applies to it too.
 */
#include "Quorrel/agesize/ui/AgeSizeDensityGridAccessible.h"

#include <QPointer>
#include <QWindow>

#include "Quorrel/agesize/ui/AgeSizeDensityGridView.h"
#include "Quorrel/widgets/ui/AccessibleFactory.h"

namespace quorrel {
namespace {

// One cell of the grid, read from the grid's report each time it is asked, so it follows a new
// report or metric without being remade.
class AgeSizeDensityCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AgeSizeDensityCellAccessible(AgeSizeDensityGridView* grid, AgeSizeDensityPosition position)
      : grid_(grid), position_(position) {}

  // A cell outside the current report turns invalid, and valid again if a later report reaches its
  // position.
  bool isValid() const override { return cellReport() != nullptr; }
  // There is no QObject behind a cell, which is why window() and parent() are answered through the
  // grid.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    AgeSizeDensityGridView* grid = grid_.data();
    return grid != nullptr ? grid->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    const AgeSizeAnalysisReport* report = cellReport();
    if (report == nullptr) {
      return {};
    }
    const AgeSizeDensityCellPresentation cell = report->cell(position_);
    switch (kind) {
      case QAccessible::Name: return QString::fromStdString(cell.accessibilityLabel);
      case QAccessible::Description: return QString::fromStdString(cell.hint);
      case QAccessible::Help: return QString::fromStdString(cell.help);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    AgeSizeDensityGridView* grid = grid_.data();
    if (grid == nullptr || cellReport() == nullptr) {
      return {};
    }
    // cellRect() is in the grid's coordinates, while accessibility clients expect screen
    // coordinates; only the corner needs mapping, as the size stays the same.
    const QRect local = grid->cellRect(position_);
    return {grid->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    AgeSizeDensityGridView* grid = grid_.data();
    const AgeSizeAnalysisReport* report = cellReport();
    if (grid == nullptr || report == nullptr) {
      state.invalid = true;
      return state;
    }
    const bool enabled = report->cell(position_).enabled;
    // A disabled cell is neither focusable nor given an action, matching the grid, which ignores
    // presses on it.
    state.disabled = !enabled;
    state.focusable = enabled;
    // The grid remembers its focused cell after losing the keyboard, so hasFocus() is needed to
    // avoid reporting a stale focus.
    state.focused = grid->hasFocus() && grid->focusedPosition() == position_;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast moves the pointer to the action base class; returning plain this as void* would
    // hand Qt the address of the other base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    const AgeSizeAnalysisReport* report = cellReport();
    return report != nullptr && report->cell(position_).enabled ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    AgeSizeDensityGridView* grid = grid_.data();
    // cellReport() also proves the position lies inside the report, which pressCell() needs
    // because it looks the cell up without a range check.
    if (name == pressAction() && grid != nullptr && cellReport() != nullptr) {
      grid->pressCell(position_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // The grid's report while it still has this cell; none once the grid or the cell is gone.
  const AgeSizeAnalysisReport* cellReport() const {
    AgeSizeDensityGridView* grid = grid_.data();
    const AgeSizeAnalysisReport* report = grid != nullptr ? grid->report() : nullptr;
    // Only upper bounds are tested: positions are made from an index that child() has already
    // found to be non-negative.
    return report != nullptr && position_.row < report->rowCount() && position_.column < report->columnCount()
               ? report
               : nullptr;
  }

  QPointer<AgeSizeDensityGridView> grid_;
  AgeSizeDensityPosition position_;
};

}  // namespace

AgeSizeDensityGridAccessible::AgeSizeDensityGridAccessible(AgeSizeDensityGridView* grid)
    : QAccessibleWidget(grid, QAccessible::Grouping), cells_([grid](int index) {
        // child() asks for an element only below childCount(), which is 0 without a report, so
        // here the report exists and has at least one column. With 5 columns, index 13 becomes row
        // 2, column 3.
        const int columns = grid->report()->columnCount();
        return new AgeSizeDensityCellAccessible(grid, AgeSizeDensityPosition{index / columns, index % columns});
      }) {}

AgeSizeDensityGridView* AgeSizeDensityGridAccessible::grid() const {
  // The constructor accepts only this grid type, so the cast back from QWidget holds.
  return static_cast<AgeSizeDensityGridView*>(widget());
}

int AgeSizeDensityGridAccessible::childCount() const {
  const AgeSizeAnalysisReport* report = grid()->report();
  return report ? report->rowCount() * report->columnCount() : 0;
}

QAccessibleInterface* AgeSizeDensityGridAccessible::child(int index) const {
  return index >= 0 && index < childCount() ? cells_.element(index) : nullptr;
}

int AgeSizeDensityGridAccessible::indexOfChild(const QAccessibleInterface* child) const { return cells_.indexOf(child); }

QAccessibleInterface* AgeSizeDensityGridAccessible::childAt(int x, int y) const {
  const AgeSizeAnalysisReport* report = grid()->report();
  // The point arrives in screen coordinates. One over a label or the gap between two cells has no
  // position and gives no child.
  const std::optional<AgeSizeDensityPosition> position = grid()->positionAt(grid()->mapFromGlobal(QPoint(x, y)));
  return report && position ? child(position->row * report->columnCount() + position->column) : nullptr;
}

QAccessibleInterface* AgeSizeDensityGridAccessible::focusChild() const {
  const AgeSizeAnalysisReport* report = grid()->report();
  const std::optional<AgeSizeDensityPosition>& focused = grid()->focusedPosition();
  // The same row-major formula as in childAt() and in the grid's focus event; all of them must
  // agree, or a reader would announce the wrong cell.
  return report && focused && grid()->hasFocus() ? child(focused->row * report->columnCount() + focused->column)
                                                 : nullptr;
}

void AgeSizeDensityGridAccessible::install() {
  installAccessibleFactory<AgeSizeDensityGridView, AgeSizeDensityGridAccessible>();
}

}  // namespace quorrel
