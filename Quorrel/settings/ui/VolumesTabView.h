#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "Quorrel/settings/VolumesTabModel.h"
#include "Quorrel/settings/ui/SettingsTabServices.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quorrel {

class VolumeIconView;

// The Volumes tab: the rail's auto-scan switch and one row per mounted volume with its icon, a
// chooser for another and a reset to the default.
class VolumesTabView final : public QWidget {
 public:
  VolumesTabView(const SettingsTabServices& services, QWidget* parent = nullptr);
  ~VolumesTabView() override;

  VolumesTabModel& model() { return *model_; }

 private:
  void refresh();
  void rebuildRows();
  QWidget* makeRow(const VolumeInfo& volume);

  SettingsTabServices services_;
  std::unique_ptr<VolumesTabModel> model_;
  QCheckBox* autoScan_ = nullptr;
  QLabel* autoScanCaption_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<VolumeInfo> shownVolumes_;
  std::vector<VolumeIconView*> icons_;  // one per shown volume, in order
  ObservationToken modelChanged_;
};

}  // namespace quorrel
