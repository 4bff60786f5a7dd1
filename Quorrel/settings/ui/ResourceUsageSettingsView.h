#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorrel/settings/ResourceUsageSettingsModel.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QLabel;
class QMessageBox;
class QSpinBox;
class QVBoxLayout;

namespace quorrel {

// The Resource Usage tab: how many closed completed scans stay ready, automatic relief under
// memory pressure, the Watch warning, and the scans ready to forget, each with its Forget… button.
class ResourceUsageSettingsView final : public QWidget {
 public:
  ResourceUsageSettingsView(std::shared_ptr<UserDefaults> defaults, RetainedScanSource source,
                            std::int64_t installedMemoryBytes, QWidget* parent = nullptr);
  ~ResourceUsageSettingsView() override;

  ResourceUsageSettingsModel& model() { return *model_; }
  // The forget confirmation while it is shown.
  QMessageBox* releaseConfirmation() const { return confirmation_; }

 private:
  QWidget* makeCompletedScansGroup();
  QWidget* makeWatchGroup();
  QWidget* makeRow(const RetainedScanMemoryItem& item, QWidget* parent);
  void refresh();
  void rebuildRows();
  void showConfirmation();

  std::unique_ptr<ResourceUsageSettingsModel> model_;
  QSpinBox* retained_ = nullptr;
  QLabel* retainedCountCaption_ = nullptr;
  QCheckBox* automaticRelease_ = nullptr;
  QCheckBox* watchWarning_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<RetainedScanMemoryItem> shownItems_;
  bool rowsShown_ = false;
  QPointer<QMessageBox> confirmation_;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
