/*
 * Offers two stepper rows for the filename labels in the treemap and keeps them in line with the
 * model. A click calls the model's step() and then refresh(), which asks the model for each row's
 * text and for whether a step down or up is possible. The rows hold no number of their own.
 */
#include "Quorrel/settings/ui/TreemapLabelSettingsView.h"

#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsStepperRow.h"
#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {

TreemapLabelSettingsView::TreemapLabelSettingsView(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QGroupBox(QStringLiteral("Treemap labels"), parent), model_(std::move(defaults)) {
  setObjectName(QStringLiteral("settings.visualization.treemap-labels"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  minimumWidth_ = makeRow("Minimum tile width for a filename", TreemapLabelSettingsModel::minimumWidth,
                          "settings.visualization.treemap-label-minimum-width",
                          "Tiles narrower than this stay unlabeled to keep the Treemap readable.");
  column->addWidget(minimumWidth_);
  fontSize_ = makeRow("Filename text size", TreemapLabelSettingsModel::fontSize,
                      "settings.visualization.treemap-label-font-size",
                      "Adjust the text size used for filename labels drawn in Treemap tiles.");
  column->addWidget(fontSize_);
  column->addWidget(makeSettingsCaption("Defaults show filenames on tiles at least 60 pt wide in 10 pt text. Very short "
                                        "tiles remain unlabeled so names stay legible.",
                                        this));
  // Fills in the texts and button states, and follows both makeRow() calls because refresh() uses
  // both row pointers.
  refresh();
}

SettingsStepperRow* TreemapLabelSettingsView::makeRow(std::string_view title,
                                                      const TreemapLabelSettingsModel::Stepper& stepper,
                                                      const char* name, std::string_view help) {
  // The handler keeps `stepper` by reference, which works because the callers pass static members
  // of the model; a temporary would be gone by the first click.
  auto* row = new SettingsStepperRow(
      title,
      [this, &stepper](int direction) {
        model_.step(stepper, direction);
        refresh();
      },
      this);
  row->setObjectName(QString::fromLatin1(name));
  row->setAccessibleName(settingsText(title));
  row->setToolTip(settingsText(help));
  return row;
}

void TreemapLabelSettingsView::refresh() {
  // Pairs each row with its stepper; -1 asks about a step down, 1 about a step up, the same signs
  // the buttons send.
  for (const auto& [row, stepper] : {std::pair{minimumWidth_, &TreemapLabelSettingsModel::minimumWidth},
                                     std::pair{fontSize_, &TreemapLabelSettingsModel::fontSize}}) {
    row->display(model_.valueText(*stepper), model_.canStep(*stepper, -1), model_.canStep(*stepper, 1));
  }
}

}  // namespace quorrel
