/*
 * Lets the user edit the custom theme colour by colour or refill it from a built-in one. Picks and
 * menu choices go straight to the model; refresh() carries colours the other way, from the model's
 * palette into the wells. The constructor makes one well for each category and age range and files
 * it in an array under its enum value, which is how refresh() and well() find it again.
 */
#include "Quorrel/settings/ui/VisualizationCustomColorEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstddef>

#include "Quorrel/settings/VisualizationTabModel.h"
#include "Quorrel/settings/ui/CustomColorWell.h"
#include "Quorrel/settings/ui/CustomColorWellGrid.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

constexpr int kFileKindColumnWidth = 150;
constexpr int kAgeRangeColumnWidth = 210;
constexpr int kWellRowSpacing = 8;

// A secondary heading starts as a caption, so it also brings the caption's colour and word wrap.
// The factor shrinks the font slightly: 10 pt becomes 9.2 pt.
QLabel* makeEditorHeading(std::string_view text, bool secondary, QWidget* parent) {
  QLabel* label = secondary ? makeSettingsCaption(text, parent) : new QLabel(settingsText(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.92);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

SRGBComponents wellComponents(const CustomThemeColor& colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

// `model` is kept by reference, so it must outlive the editor.
VisualizationCustomColorEditor::VisualizationCustomColorEditor(VisualizationTabModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("settings.visualization.custom-colors"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->addWidget(makeEditorHeading("Custom colors", false, this), 1);
  startFrom_ = new QToolButton(this);
  startFrom_->setObjectName(QStringLiteral("settings.visualization.start-from"));
  startFrom_->setText(QStringLiteral("Start from"));
  startFrom_->setIcon(SymbolIcons::icon("paintpalette"));
  startFrom_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  startFrom_->setPopupMode(QToolButton::InstantPopup);
  startFrom_->setAccessibleName(QStringLiteral("Start custom colors from a built-in theme"));
  // setMenu() does not take ownership, so the button is made the menu's parent and deletes it
  // along with itself.
  auto* themes = new QMenu(startFrom_);
  for (const ColorTheme theme : builtInColorThemes()) {
    // Each action captures its own theme by value, as the loop variable is gone by the time the
    // menu is used.
    themes->addAction(settingsText(displayName(theme)), this, [this, theme] { model_.startCustomColorsFrom(theme); });
  }
  startFrom_->setMenu(themes);
  header->addWidget(startFrom_);
  column->addLayout(header);

  column->addWidget(makeEditorHeading("File kinds", true, this));
  auto* kinds = new CustomColorWellGrid(kFileKindColumnWidth, kWellRowSpacing);
  for (const FileKindCategory category : allCases<FileKindCategory>()) {
    auto* well = new CustomColorWell(
        displayName(category), [this, category](const PickedColor& picked) { model_.pickCategoryColor(category, picked); },
        this);
    well->setObjectName(QStringLiteral("settings.visualization.custom-color.") + settingsText(rawValue(category)));
    // Relies on the enum values running from 0 to one below the category count, which is the
    // array's size.
    categoryWells_[static_cast<std::size_t>(category)] = well;
    kinds->addWidget(well);
  }
  column->addLayout(kinds);

  column->addWidget(makeEditorHeading("Modified age ranges", true, this));
  auto* ages = new CustomColorWellGrid(kAgeRangeColumnWidth, kWellRowSpacing);
  for (const SemanticAgeRange range : allCases<SemanticAgeRange>()) {
    auto* well = new CustomColorWell(
        label(range), [this, range](const PickedColor& picked) { model_.pickAgeRangeColor(range, picked); }, this);
    well->setObjectName(QStringLiteral("settings.visualization.custom-age-color.") + settingsText(rawValue(range)));
    ageWells_[static_cast<std::size_t>(range)] = well;
    ages->addWidget(well);
  }
  column->addLayout(ages);
  // Must come after both loops: it dereferences every well in the two arrays, which hold null
  // until then.
  refresh();
}

// Call this after the model's palette has changed, as the editor does not subscribe to the model
// itself.
void VisualizationCustomColorEditor::refresh() {
  const CustomColorTheme& palette = model_.customColorTheme();
  for (const FileKindCategory category : allCases<FileKindCategory>()) {
    well(category)->setColor(wellComponents(palette.categoryColor(category)));
  }
  for (const SemanticAgeRange range : allCases<SemanticAgeRange>()) {
    well(range)->setColor(wellComponents(palette.ageRangeRGB(range)));
  }
}

CustomColorWell* VisualizationCustomColorEditor::well(FileKindCategory category) const {
  return categoryWells_[static_cast<std::size_t>(category)];
}

CustomColorWell* VisualizationCustomColorEditor::well(SemanticAgeRange range) const {
  return ageWells_[static_cast<std::size_t>(range)];
}

}  // namespace quorrel
