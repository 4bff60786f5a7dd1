/*
 * Offers one checkable button per visualisation kind and keeps them in a button group whose ids
 * are the kinds' enum values. A click turns the id back into a kind and passes it to the model's
 * navigation; `select` goes the other way and checks the button of a kind. Both directions rest on
 * the same cast.
 */
#include "Quorrel/viewer/content/ui/VisualizationPickerView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <utility>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/widgets/ui/MenuItemText.h"
#include "Quorrel/widgets/ui/AppStyle.h"

namespace quorrel {
namespace {

QString pickerText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

VisualizationPickerView::VisualizationPickerView(std::shared_ptr<ViewerViewModel> model, bool includeHeatmap,
                                                 bool compact, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), segments_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("viewer.visualization-picker"));
  setAccessibleName(QStringLiteral("Visualization style"));
  setMaximumWidth(compact ? 300 : 600);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const VisualizationKind kind : visualizationPickerCases(includeHeatmap)) {
    auto* segment = new QToolButton(this);
    segment->setObjectName(QStringLiteral("viewer.visualization.") + pickerText(rawValue(kind)));
    segment->setCheckable(true);
    segment->setAutoRaise(false);
    AppStyle::markSegment(*segment);
    const QIcon icon = SymbolIcons::icon(visualizationSymbolName(kind));
    segment->setIcon(icon);
    segment->setText(menuItemText(visualizationTitle(kind)));
    // Without an icon on this desktop, the compact form keeps the title rather than go blank.
    segment->setToolButtonStyle(compact && !icon.isNull() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    segment->setAccessibleName(pickerText(visualizationTitle(kind)));
    segment->setAccessibleDescription(pickerText(visualizationPickerHelp(kind)));
    segment->setToolTip(pickerText(visualizationPickerHelp(kind)));
    // The id has to be the kind's own value, as the click handler and `select` both rely on it.
    // QButtonGroup takes -1 to mean "choose an id for me", so no kind may have that value.
    segments_->addButton(segment, static_cast<int>(kind));
    row->addWidget(segment);
  }
  // `idClicked` comes from a user's click and not from `setChecked`, so `select` never sends a
  // request back to the model.
  connect(segments_, &QButtonGroup::idClicked, this,
          [this](int id) { model_->navigation().showVisualization(static_cast<VisualizationKind>(id)); });
  select(*model_->navigation().activeVisualization);
}

// A kind without a segment finds no button, and the segment checked before stays checked.
void VisualizationPickerView::select(VisualizationKind kind) {
  if (QAbstractButton* segment = segments_->button(static_cast<int>(kind))) {
    segment->setChecked(true);
  }
}

}  // namespace quorrel
