/*
 * Swaps one content widget for another as the loader's state changes. show() picks a builder by
 * state: an ItemInspectorView for Ready, a progress widget for Loading and a text placeholder for
 * the rest. The replacement is created as a child of the host before the previous widget is taken
 * out of the layout and left to the event loop to delete. content_ and inspector_ are set
 * together, so both describe the same widget after each call.
 */
#include "Quorrel/viewer/browsers/ui/ItemInspectorHostView.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

ItemInspectorHostView::ItemInspectorHostView(ItemInspectorView::ActionHandler onAction, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Runs after the layout is created, because show() ends by adding to layout(). From here on
  // content_ is set.
  show(ItemInspectorLoader::NoSelection{}, {});
}

// The context is used up by the Ready branch alone; the other states ignore it, so an empty one
// will do for them.
void ItemInspectorHostView::show(const ItemInspectorLoader::State& state, Context context) {
  QWidget* next = std::visit(
      [&](const auto& value) -> QWidget* {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, ItemInspectorLoader::Ready>) {
          // The presentation is copied out of the const state, while the context, taken by value,
          // can be moved from. onAction_ is copied, since later Ready states need it again.
          return new ItemInspectorView(
              {value.presentation, std::move(context.scanCoverage), std::move(context.completenessStatus),
               std::move(context.unreadableItemsActions)},
              onAction_, this);
        } else if constexpr (std::is_same_v<Case, ItemInspectorLoader::NoSelection>) {
          return makePlaceholder("No item selected", "info.circle",
                                 "Select a file or folder in the viewer to inspect it.");
        } else if constexpr (std::is_same_v<Case, ItemInspectorLoader::Loading>) {
          return makeProgress();
        } else if constexpr (std::is_same_v<Case, ItemInspectorLoader::WaitingForPublishedGeneration>) {
          return makePlaceholder("Waiting for the current scan view", "arrow.triangle.2.circlepath",
                                 "The index changed while metadata was loading. The inspector will retry after the "
                                 "next published update.");
        } else {
          return makePlaceholder("Selection unavailable", "questionmark.folder",
                                 "The selected path is not present in the current published scan view.");
        }
      },
      state);
  if (content_ != nullptr) {
    // Later: a button of the old content may be what led here.
    layout()->removeWidget(content_);
    // deleteLater() waits for the event loop, so the old widget would stay visible over the new
    // one until then if it were not hidden here.
    content_->hide();
    content_->deleteLater();
  }
  content_ = next;
  // The cast gives null for a placeholder or the progress widget, which is how inspector() tells
  // the cases apart.
  inspector_ = dynamic_cast<ItemInspectorView*>(next);
  layout()->addWidget(content_);
}

QWidget* ItemInspectorHostView::makePlaceholder(std::string_view title, std::string_view symbol,
                                                std::string_view description) {
  auto* placeholder = new QWidget(this);
  placeholder->setObjectName(QStringLiteral("item-inspector.placeholder"));
  // The same minimum as the progress widget, so moving between loading and a placeholder does not
  // change the least size asked for.
  placeholder->setMinimumSize(340, 480);
  auto* column = new QVBoxLayout(placeholder);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  // Equal stretches here and at the end share the spare height, which centres the icon and texts
  // vertically.
  column->addStretch(1);
  auto* icon = new QLabel(placeholder);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(SymbolIcons::icon(symbol).pixmap(40, 40));
  column->addWidget(icon);
  auto* heading = new QLabel(completenessText(title), placeholder);
  heading->setObjectName(QStringLiteral("item-inspector.placeholder.title"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(completenessFont(*heading, 1.35, QFont::DemiBold));
  column->addWidget(heading);
  auto* text = new QLabel(completenessText(description), placeholder);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  QPalette secondary = text->palette();
  secondary.setColor(QPalette::WindowText, completenessSecondaryTextColor(palette()));
  text->setPalette(secondary);
  column->addWidget(text);
  column->addStretch(1);
  placeholder->setAccessibleName(completenessText(title));
  return placeholder;
}

QWidget* ItemInspectorHostView::makeProgress() {
  auto* progress = new QWidget(this);
  progress->setObjectName(QStringLiteral("item-inspector.loading"));
  progress->setMinimumSize(340, 480);
  auto* column = new QVBoxLayout(progress);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  auto* bar = new QProgressBar(progress);
  // Equal minimum and maximum of 0 put the bar into its busy mode, which shows activity without a
  // percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  column->addWidget(bar);
  auto* label = new QLabel(QStringLiteral("Loading item metadata\u2026"), progress);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  column->addStretch(1);
  progress->setAccessibleName(label->text());
  return progress;
}

}  // namespace quorrel
