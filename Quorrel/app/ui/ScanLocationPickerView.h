#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/access/ScanLocationPickerViewModel.h"
#include "platform/observation/ObservationToken.h"

class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace quorrel {

// The content of "Choose What to Scan": why Quorrel scans, a folder button, the mounted volumes
// in a Built In and a Mounted Elsewhere section sharing one selection, and Start Scan and Cancel.
// It keeps nothing of its own: every action goes to the model and every change of the model
// rebuilds what it shows.
class ScanLocationPickerView final : public QWidget {
 public:
  static constexpr int rowHeight = 60;

  explicit ScanLocationPickerView(std::shared_ptr<ScanLocationPickerViewModel> model, QWidget* parent = nullptr);

  // Grows the window to the height the content needs at its width.
  void growWindowToFit();

  // The height of a section's list of `rows` volumes: four rows at most, then it scrolls.
  static int listHeight(std::size_t rows);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuildVolumes();
  QWidget* makeSection(const QString& title, const char* symbol, const std::vector<ScanLocationPickerItem>& items);
  void syncSelection();
  void syncButtons();

  std::shared_ptr<ScanLocationPickerViewModel> model_;
  QVBoxLayout* volumesLayout_ = nullptr;
  QWidget* volumes_ = nullptr;
  std::vector<QListWidget*> lists_;
  QPushButton* startScan_ = nullptr;
  ObservationToken modelChanges_;
  std::vector<ScanLocationPickerItem> shownLocations_;
};

}  // namespace quorrel
