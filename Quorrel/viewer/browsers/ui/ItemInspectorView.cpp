/*
 * Builds the inspector once, in the constructor, from the inputs it is given. The make functions
 * each return a finished part, which the column layout then takes over from top to bottom.
 * Optional parts are left out when their input is absent, and sections without fields are skipped.
 * Buttons of both action groups come from makeActionButton(), whose click handler passes a copy of
 * the descriptor to the callback. There is no update path here: different data means a new view.
 */
#include "Quorrel/viewer/browsers/ui/ItemInspectorView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/ScanCoverageView.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorValueText.h"

namespace quorrel {

namespace {

using Action = ItemInspectorActionDescriptor;

QString itemInspectorText(std::string_view text) { return completenessText(text); }

// Makes a square symbol of the given side, trying the tinted form first and the plain icon when
// tinting yields no pixmap. The result can be a hidden label, so callers may add it to a layout
// without checking.
QLabel* inspectorSymbolLabel(std::string_view symbol, const QColor& color, int side, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(side, side));
  if (label->pixmap().isNull()) {
    label->setPixmap(SymbolIcons::icon(symbol).pixmap(side, side));
  }
  label->setFixedSize(side, side);
  // Lets clicks pass through to what lies below, which matters when the symbol sits on top of a
  // file action button.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A desktop without the icon theme shows the text alone rather than a gap.
  label->setVisible(!label->pixmap().isNull());
  return label;
}

// A caption with its symbol, as the sections and the file actions head themselves.
QWidget* inspectorHeading(std::string_view title, std::string_view symbol, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Read from the row's own palette, so the symbol takes the window text colour in force for its
  // parent.
  const QColor text = row->palette().color(QPalette::WindowText);
  layout->addWidget(inspectorSymbolLabel(symbol, text, 16, row));
  auto* label = new QLabel(itemInspectorText(title), row);
  label->setFont(completenessFont(*label, 1.1, QFont::DemiBold));
  layout->addWidget(label);
  layout->addStretch(1);
  row->setAccessibleName(itemInspectorText(title));
  // Describes the row as a heading to assistive tools, since a plain widget carries no such role.
  row->setAccessibleDescription(QStringLiteral("heading"));
  return row;
}

// Maps a field's state to a colour: partial to the orange tint, unavailable to the secondary text
// colour. An available field leaves the switch and gets the palette's ordinary window text colour.
QColor inspectorValueColor(ItemInspectorField::State state, const QPalette& palette) {
  switch (state) {
    case ItemInspectorField::State::partial: return completenessTintColor(CompletenessTint::orange, palette);
    case ItemInspectorField::State::unavailable: return completenessSecondaryTextColor(palette);
    case ItemInspectorField::State::available: break;
  }
  return palette.color(QPalette::WindowText);
}

// A rounded rectangle behind its children, filled and outlined as given; painted directly, as
// a style sheet per card would cost more than the rest of the view.
class ItemInspectorRoundedBox final : public QWidget {
 public:
  ItemInspectorRoundedBox(QColor fill, QColor stroke, double radius, QWidget* parent)
      : QWidget(parent), fill_(std::move(fill)), stroke_(std::move(stroke)), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 0 switches the outline off, and the next line does the same for the fill. The
    // header badge passes a transparent stroke and is just filled; the section card passes a
    // transparent fill and is just outlined.
    painter.setPen(stroke_.alpha() > 0 ? QPen(stroke_, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill_.alpha() > 0 ? QBrush(fill_) : QBrush(Qt::NoBrush));
    // The outline is centred on the path, so half of its width falls outside. Moving the edges in
    // by 0.5 keeps it whole: for a box 100 wide the path runs from 0.5 to 99.5 and the stroke
    // covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

 private:
  QColor fill_;
  QColor stroke_;
  double radius_;
};

QWidget* inspectorDivider(const QColor& color, QWidget* parent) {
  auto* divider = new QWidget(parent);
  divider->setFixedHeight(1);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, color);
  divider->setPalette(palette);
  // A plain widget paints no background of its own, so without this the colour put into the
  // palette would not show.
  divider->setAutoFillBackground(true);
  return divider;
}

// The everyday actions in as many columns of at least 92 points as fit.
class ItemInspectorActionGrid final : public QWidget {
 public:
  explicit ItemInspectorActionGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(8);
  }
  void add(QWidget* button) {
    buttons_.push_back(button);
    arrange(width());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    arrange(width());
  }

 private:
  void arrange(int width) {
    const int count = static_cast<int>(buttons_.size());
    // Adding one gap to the width lets each column count as 92 plus 8. Three columns need 3 * 92 +
    // 2 * 8 = 292, and (292 + 8) / 100 gives 3, while 291 gives 2. The result stays between 1 and
    // the number of buttons; the inner max keeps the upper bound from dropping below 1 when there
    // are none.
    const int columns = std::clamp((width + 8) / (92 + 8), 1, std::max(count, 1));
    // A resize that keeps the column count has nothing to move, so the grid is not rebuilt for
    // every pixel of a drag.
    if (columns == columns_) {
      return;
    }
    columns_ = columns;
    for (QWidget* button : buttons_) {
      // Takes the button out of the grid without destroying it, so it can be placed again below.
      grid_->removeWidget(button);
    }
    for (int index = 0; index < count; ++index) {
      // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
      grid_->addWidget(buttons_[static_cast<std::size_t>(index)], index / columns, index % columns);
    }
  }

  QGridLayout* grid_;
  std::vector<QWidget*> buttons_;
  int columns_ = 0;
};

}  // namespace

ItemInspectorView::ItemInspectorView(Inputs inputs, ActionHandler onAction, QWidget* parent)
    : QScrollArea(parent), inputs_(std::move(inputs)), onAction_(std::move(onAction)) {
  setObjectName(QStringLiteral("item-inspector"));
  setAccessibleName(QStringLiteral("Item inspector for ") + itemInspectorText(inputs_.presentation.title));
  // Makes the content follow the viewport's width, on which the wrapping texts and the action grid
  // depend. With no horizontal scroll bar, content wider than the viewport could not be scrolled
  // to.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMinimumSize(320, 420);
  setBackgroundRole(QPalette::Base);
  auto* content = new QWidget(this);
  content->setBackgroundRole(QPalette::Base);
  content->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(18);
  // The parts are created with the view as parent; adding them to this layout moves them under the
  // content widget, so they scroll with it and are destroyed with it.
  column->addWidget(makeHeader());
  column->addWidget(makePrimaryActions());
  // makeCoverageDisclosure() dereferences the optional, so this check is its precondition.
  if (inputs_.scanCoverage) {
    column->addWidget(makeCoverageDisclosure());
  }
  if (inputs_.presentation.safeModeEnabled) {
    column->addWidget(makeReadOnlyNote());
  }
  for (const ItemInspectorSection& section : inputs_.presentation.sections) {
    // A section without fields would otherwise leave a heading above an empty frame.
    if (!section.fields.empty()) {
      column->addWidget(makeSectionCard(section));
    }
  }
  // Checked first so that the File actions heading does not appear with nothing below it.
  if (std::ranges::any_of(inputs_.presentation.actions,
                          [](const Action& action) { return action.group == Action::Group::fileAction; })) {
    column->addWidget(makeFileActions());
  }
  // Takes up spare height at the bottom, so the parts stay together at the top in a tall window.
  column->addStretch(1);
  // The scroll area takes ownership of the content here, after the column is complete.
  setWidget(content);
}

// Lays out the symbol badge, the title over the subtitle and, when there is a status, its chip.
// The text column has the stretch, so it gets the width that the badge and the chip leave.
QWidget* ItemInspectorView::makeHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("item-inspector.header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  const QColor accent = palette().color(QPalette::Highlight);
  auto* badge = new ItemInspectorRoundedBox(withCompletenessOpacity(accent, 0.12), Qt::transparent, 10, header);
  badge->setFixedSize(42, 42);
  auto* badgeLayout = new QVBoxLayout(badge);
  // Margins of 7 on both sides of the 42 square leave 28, which is the size asked of the symbol's
  // pixmap.
  badgeLayout->setContentsMargins(7, 7, 7, 7);
  auto* symbol = new QLabel(badge);
  symbol->setAlignment(Qt::AlignCenter);
  symbol->setPixmap(SymbolIcons::tinted(inputs_.presentation.symbolName, accent).pixmap(28, 28));
  // Falls back to the untinted icon, as inspectorSymbolLabel() does, but keeps the label visible
  // so the badge holds its place.
  if (symbol->pixmap().isNull()) {
    symbol->setPixmap(SymbolIcons::icon(inputs_.presentation.symbolName).pixmap(28, 28));
  }
  badgeLayout->addWidget(symbol);
  row->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title = new ItemInspectorValueText(itemInspectorText(inputs_.presentation.title), 2, Qt::AlignLeft, header);
  title->setObjectName(QStringLiteral("item-inspector.title"));
  title->setFont(completenessFont(*title, 1.35, QFont::DemiBold));
  auto* subtitle = new ItemInspectorValueText(itemInspectorText(inputs_.presentation.subtitle), 2, Qt::AlignLeft, header);
  subtitle->setObjectName(QStringLiteral("item-inspector.subtitle"));
  subtitle->setFont(completenessFont(*subtitle, 0.85));
  QPalette secondary = subtitle->palette();
  secondary.setColor(QPalette::WindowText, completenessSecondaryTextColor(palette()));
  subtitle->setPalette(secondary);
  texts->addWidget(title);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  if (inputs_.completenessStatus) {
    row->addWidget(new SecondaryCompletenessStatusChip(*inputs_.completenessStatus, header), 0, Qt::AlignTop);
  }
  return header;
}

// Makes either kind of button with the same name, tooltip, accessibility texts and click handling.
// An everyday action uses the button's own text and icon; a file action puts a row of labels
// inside the button so that a lock can follow the title.
QWidget* ItemInspectorView::makeActionButton(const Action& action, bool fileAction) {
  auto* button = new QPushButton(this);
  button->setObjectName(QStringLiteral("item-inspector.action.") + itemInspectorText(rawValue(action.id)));
  button->setEnabled(action.isEnabled);
  button->setToolTip(itemInspectorText(action.helpText()));
  button->setAccessibleName(itemInspectorText(action.title));
  button->setAccessibleDescription(itemInspectorText(action.accessibilityHint));
  // The descriptor is captured by value, so the handler does not depend on the reference passed
  // in. Having the view as context ends the connection when the view is destroyed.
  QObject::connect(button, &QPushButton::clicked, this, [this, action] {
    // An empty std::function throws when called, so a view built without a handler ignores clicks
    // instead.
    if (action.isEnabled && onAction_) {
      onAction_(action);
    }
  });
  const bool destructive = action.tone == Action::Tone::destructive;
  QColor ink = destructive ? QColor(215, 48, 39) : palette().color(QPalette::ButtonText);
  // Being disabled outranks the destructive tone: a disabled destructive action gets the secondary
  // colour, not red.
  if (!action.isEnabled) {
    ink = completenessSecondaryTextColor(palette());
  }
  if (!fileAction) {
    button->setText(itemInspectorText(action.title));
    button->setIcon(SymbolIcons::icon(action.symbolName));
    button->setFont(completenessFont(*button, 0.85, QFont::Medium));
    button->setMinimumWidth(92);
    // Expanding sideways lets the buttons of a grid row share its width, while the height stays at
    // the size hint.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
  }
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(10, 4, 10, 4);
  row->setSpacing(6);
  row->addWidget(inspectorSymbolLabel(action.symbolName, ink, 16, button));
  auto* title = new QLabel(itemInspectorText(action.title), button);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, ink);
  title->setPalette(titlePalette);
  row->addWidget(title);
  row->addStretch(1);
  if (!action.isEnabled) {
    QLabel* lock = inspectorSymbolLabel("lock", completenessSecondaryTextColor(palette()), 14, button);
    lock->setObjectName(QStringLiteral("item-inspector.lock"));
    row->addWidget(lock);
  }
  // QPushButton works out its size from its own text and icon, which are empty here, and not from
  // the layout inside it. Without this minimum the row could be cut off.
  button->setMinimumHeight(row->sizeHint().height());
  return button;
}

QWidget* ItemInspectorView::makePrimaryActions() {
  auto* grid = new ItemInspectorActionGrid(this);
  grid->setObjectName(QStringLiteral("item-inspector.primary-actions"));
  for (const Action& action : inputs_.presentation.actions) {
    if (action.group == Action::Group::primary) {
      grid->add(makeActionButton(action, false));
    }
  }
  return grid;
}

// Puts the coverage report under a checkable button that opens and closes it. Must be called with
// scanCoverage set. The report is built right away even though it starts closed, so opening it
// just changes visibility.
QWidget* ItemInspectorView::makeCoverageDisclosure() {
  auto* group = new QWidget(this);
  group->setObjectName(QStringLiteral("item-inspector.coverage"));
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* toggle = new QToolButton(group);
  toggle->setObjectName(QStringLiteral("item-inspector.coverage.toggle"));
  toggle->setText(QStringLiteral("Scan coverage"));
  toggle->setIcon(SymbolIcons::icon("checkmark.shield"));
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setArrowType(Qt::RightArrow);
  toggle->setCheckable(true);
  toggle->setAutoRaise(true);
  toggle->setFont(completenessFont(*toggle, 1.1, QFont::DemiBold));
  toggle->setAccessibleDescription(
      QStringLiteral("Shows whole-root scan boundaries separately from selected-item metadata"));
  layout->addWidget(toggle);
  ScanCoverageView::Arguments arguments;
  arguments.displayMode = ScanCoverageView::DisplayMode::inspectorSection;
  // Copied rather than moved, because inputs_ stays the view's own record and the header reads the
  // same status.
  arguments.completenessStatus = inputs_.completenessStatus;
  arguments.unreadableItemsActions = inputs_.unreadableItemsActions;
  auto* report = new ScanCoverageView(*inputs_.scanCoverage, std::move(arguments), group);
  // Hidden explicitly to match the unchecked button and its right arrow; a child hidden this way
  // stays hidden when its parent is shown.
  report->setVisible(false);
  layout->addWidget(report);
  // The report is the connection's context, so the handler goes away with it. The button and the
  // report share one parent, and the arrow and visibility change together.
  QObject::connect(toggle, &QToolButton::toggled, report, [toggle, report](bool open) {
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    report->setVisible(open);
  });
  return group;
}

QWidget* ItemInspectorView::makeReadOnlyNote() {
  auto* note = new ItemInspectorRoundedBox(withCompletenessOpacity(palette().color(QPalette::WindowText), 0.06),
                                           Qt::transparent, 8, this);
  note->setObjectName(QStringLiteral("item-inspector.read-only-note"));
  // The whole note carries the sentence as its accessible name, so it can be read without
  // descending to the label.
  note->setAccessibleName(itemInspectorText(readOnlyNote));
  auto* row = new QHBoxLayout(note);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(8);
  const QColor secondary = completenessSecondaryTextColor(palette());
  row->addWidget(inspectorSymbolLabel("lock.shield", secondary, 16, note), 0, Qt::AlignTop);
  auto* text = new QLabel(itemInspectorText(readOnlyNote), note);
  text->setWordWrap(true);
  text->setFont(completenessFont(*text, 0.85));
  QPalette textPalette = text->palette();
  textPalette.setColor(QPalette::WindowText, secondary);
  text->setPalette(textPalette);
  // The stretch gives the text the width left by the symbol, within which it wraps; the symbol
  // stays at the top beside the first line.
  row->addWidget(text, 1);
  return note;
}

// Stacks the heading over an outlined frame that holds one row per field. The constructor calls
// this for sections that have fields; the loop itself would accept none.
QWidget* ItemInspectorView::makeSectionCard(const ItemInspectorSection& section) {
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("item-inspector.section.") + itemInspectorText(rawValue(section.id)));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(7);
  layout->addWidget(inspectorHeading(section.title, section.symbolName, card));
  // One colour serves both the frame's outline and the dividers, so they read as one grid.
  const QColor separator = withCompletenessOpacity(palette().color(QPalette::WindowText), 0.18);
  auto* frame = new ItemInspectorRoundedBox(Qt::transparent, separator, 9, card);
  frame->setObjectName(QStringLiteral("item-inspector.card"));
  auto* rows = new QVBoxLayout(frame);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (std::size_t index = 0; index < section.fields.size(); ++index) {
    // A divider goes before each row but the first: three fields get two dividers and none touches
    // the frame's edge.
    if (index > 0) {
      QWidget* divider = inspectorDivider(separator, frame);
      rows->addWidget(divider);
    }
    rows->addWidget(makeFieldRow(section.fields[index]));
  }
  layout->addWidget(frame);
  return card;
}

// Builds one row: the label at the left, a mark for a partial or unavailable state, the value at
// the right and an optional detail below.
QWidget* ItemInspectorView::makeFieldRow(const ItemInspectorField& field) {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("item-inspector.field.") + itemInspectorText(rawValue(field.id)));
  // Label and value are joined for assistive tools, so a label "Size" with the value "4 MB" is
  // announced as "Size: 4 MB".
  row->setAccessibleName(itemInspectorText(field.label) + QStringLiteral(": ") + itemInspectorText(field.value));
  row->setAccessibleDescription(field.detail ? itemInspectorText(*field.detail) : QString());
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  const QColor secondary = completenessSecondaryTextColor(palette());
  auto* label = new QLabel(itemInspectorText(field.label), row);
  label->setFont(completenessFont(*label, 0.85));
  QPalette labelPalette = label->palette();
  labelPalette.setColor(QPalette::WindowText, secondary);
  label->setPalette(labelPalette);
  // The label keeps its natural width, and the value, with the stretch below, wraps or shortens in
  // what is left.
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  line->addWidget(label, 0, Qt::AlignTop);
  line->addSpacing(8);
  // An available field gets no mark. The marks have accessible names because a symbol alone would
  // say nothing to a screen reader.
  if (field.state == ItemInspectorField::State::partial) {
    QLabel* mark = inspectorSymbolLabel("circle.lefthalf.filled",
                                        completenessTintColor(CompletenessTint::orange, palette()), 14, row);
    mark->setObjectName(QStringLiteral("item-inspector.mark.partial"));
    mark->setAccessibleName(QStringLiteral("Partial"));
    line->addWidget(mark, 0, Qt::AlignTop);
  } else if (field.state == ItemInspectorField::State::unavailable) {
    QLabel* mark = inspectorSymbolLabel("questionmark.circle", secondary, 14, row);
    mark->setObjectName(QStringLiteral("item-inspector.mark.unavailable"));
    mark->setAccessibleName(QStringLiteral("Unavailable"));
    line->addWidget(mark, 0, Qt::AlignTop);
  }
  auto* value =
      new ItemInspectorValueText(itemInspectorText(field.value), field.usesMonospacedText ? 3 : 2, Qt::AlignRight, row);
  value->setObjectName(QStringLiteral("item-inspector.value"));
  QFont valueFont = completenessFont(*value, 1.0);
  if (field.usesMonospacedText) {
    valueFont.setFamilies({QStringLiteral("monospace")});
    // The style hint guides Qt to a fixed-width substitute where no family called monospace
    // exists.
    valueFont.setStyleHint(QFont::Monospace);
  }
  value->setFont(valueFont);
  QPalette valuePalette = value->palette();
  valuePalette.setColor(QPalette::WindowText, inspectorValueColor(field.state, palette()));
  value->setPalette(valuePalette);
  line->addWidget(value, 1);
  column->addLayout(line);
  if (field.detail) {
    auto* detail = new QLabel(itemInspectorText(*field.detail), row);
    detail->setObjectName(QStringLiteral("item-inspector.detail"));
    detail->setWordWrap(true);
    // The detail is an ordinary label without the value's copy command, so mouse selection is the
    // way to take text from it.
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail->setFont(completenessFont(*detail, 0.78));
    QPalette detailPalette = detail->palette();
    detailPalette.setColor(QPalette::WindowText, withCompletenessOpacity(palette().color(QPalette::WindowText), 0.4));
    detail->setPalette(detailPalette);
    column->addWidget(detail);
  }
  return row;
}

QWidget* ItemInspectorView::makeFileActions() {
  auto* group = new QWidget(this);
  group->setObjectName(QStringLiteral("item-inspector.file-actions"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(inspectorHeading("File actions", "wrench.and.screwdriver", group));
  for (const Action& action : inputs_.presentation.actions) {
    if (action.group == Action::Group::fileAction) {
      column->addWidget(makeActionButton(action, true));
    }
  }
  return group;
}

}  // namespace quorrel
