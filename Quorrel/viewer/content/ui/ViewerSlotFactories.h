#pragma once

#include <QWidget>

#include <functional>
#include <memory>


namespace quorrel {

class ViewerViewModel;

// The parts of a viewer window that other subsystems build: each factory makes its widget for a
// window's model, and an absent one leaves its slot empty while the layout rules still hold.
struct ViewerSlotFactories {
  using Factory = std::function<QWidget*(ViewerViewModel& model, QWidget* parent)>;

  Factory volumeRail;
  Factory fileBrowser;
  Factory columnBrowser;
  Factory fileKindPanel;
  Factory completenessChip;
};

// The factory's widget, or an empty one standing in its place.
QWidget* makeViewerSlot(const ViewerSlotFactories::Factory& factory, ViewerViewModel& model, QWidget* parent);

}  // namespace quorrel
