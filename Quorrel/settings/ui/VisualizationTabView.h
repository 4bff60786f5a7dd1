/*
 * Declares a settings page whose state lives in one owned model and whose widgets are reached
 * through plain pointers. The constructor sets those pointers, mostly through the group builders,
 * and refresh() relies on them being set. Qt's parent-child tree deletes the widgets, so the class
 * itself owns only the model and the subscription token.
 */
#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/settings/VisualizationTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationToken.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace quorrel {

class SettingsStepperRow;
class TreemapLabelSettingsView;
class VisualizationCustomColorEditor;

// The Visualization tab: colours, labels and the behaviour of the viewer's visualisations. It
// draws its model and forwards each change to it.
class VisualizationTabView final : public QWidget {
 public:
  explicit VisualizationTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);
  ~VisualizationTabView() override;

  // The reference is valid while the page lives. Changes made through it are drawn when the model
  // reports them.
  VisualizationTabModel& model() { return *model_; }
  VisualizationCustomColorEditor* customColorEditor() const { return customColors_; }

 private:
  QWidget* makeColorsGroup();
  QWidget* makeRecognizedContentGroup();
  QWidget* makeSideNavigationGroup();
  QWidget* makeFileListGroup();
  QWidget* makeExperimentalGroup();
  QWidget* makeTreemapLayoutGroup();
  QWidget* makeFreeSpaceGroup();
  QWidget* makeLargestFilesGroup();
  void refresh();
  void refreshThemeSwatches();

  std::unique_ptr<VisualizationTabModel> model_;
  // These pointers are null until construction sets them and are not reassigned afterwards.
  QComboBox* theme_ = nullptr;
  QFrame* customColorsDivider_ = nullptr;
  VisualizationCustomColorEditor* customColors_ = nullptr;
  QComboBox* colorMode_ = nullptr;
  QCheckBox* legend_ = nullptr;
  QCheckBox* markAIModels_ = nullptr;
  TreemapLabelSettingsView* treemapLabels_ = nullptr;
  QCheckBox* chainAnimation_ = nullptr;
  SettingsStepperRow* stepDelay_ = nullptr;
  SettingsStepperRow* fileListFontSize_ = nullptr;
  QButtonGroup* fileBrowserStyle_ = nullptr;
  QCheckBox* parentEntry_ = nullptr;
  SettingsStepperRow* minimumColumns_ = nullptr;
  QCheckBox* showExperimental_ = nullptr;
  QWidget* heatmapOptions_ = nullptr;
  QCheckBox* heatmap_ = nullptr;
  QButtonGroup* scanFills_ = nullptr;
  QCheckBox* largerTowardBottom_ = nullptr;
  QCheckBox* freeSpace_ = nullptr;
  QButtonGroup* freeSpaceStyle_ = nullptr;
  QWidget* freeSpaceStyleRow_ = nullptr;
  QButtonGroup* largestFilesCount_ = nullptr;
  QButtonGroup* largestFilesStyle_ = nullptr;
  // Declared last and therefore destroyed first, before model_, whose changed event it came from.
  ObservationToken modelChanged_;
};

}  // namespace quorrel
