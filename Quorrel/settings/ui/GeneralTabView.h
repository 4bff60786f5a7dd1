/*
 * Declares the view that owns the general tab's model and keeps pointers to the controls its
 * refresh updates.
 */
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "Quorrel/settings/GeneralTabModel.h"
#include "Quorrel/settings/ui/SettingsTabServices.h"
#include "platform/observation/ObservationToken.h"

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace quorrel {

class DockIconSwatch;

// The General tab: presentation radios, the taskbar icon swatches and the window-mode toggle.
class GeneralTabView final : public QWidget {
 public:
  GeneralTabView(const SettingsTabServices& services, QWidget* parent = nullptr);
  ~GeneralTabView() override;

  GeneralTabModel& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<GeneralTabModel> model_;
  QButtonGroup* presentation_ = nullptr;
  QLabel* presentationDescription_ = nullptr;
  // Indexed by the DockIconBackground value; the widgets belong to their Qt parent, not to this
  // array.
  std::array<DockIconSwatch*, 8> swatches_{};
  QLabel* backgroundCaption_ = nullptr;
  QCheckBox* separateWindows_ = nullptr;
  QLabel* windowModeCaption_ = nullptr;
  // Declared last and therefore destroyed first, ahead of the model it observes; keep it below
  // model_.
  ObservationToken modelChanged_;
};

}  // namespace quorrel
