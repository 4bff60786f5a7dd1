#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/settings/SoftwareUpdatesTabModel.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The Software Updates tab: the "Direct Updates" box over the update surface, rebuilt whenever
// the surface publishes.
class SoftwareUpdatesTabView final : public QWidget {
 public:
  SoftwareUpdatesTabView(std::shared_ptr<SoftwareUpdateSurface> surface, QWidget* parent = nullptr);
  ~SoftwareUpdatesTabView() override;

  SoftwareUpdatesTabModel& model() { return model_; }

 private:
  void refresh();

  SoftwareUpdatesTabModel model_;
  QWidget* box_ = nullptr;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
