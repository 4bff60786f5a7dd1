/*
 * Builds the filter form and keeps it in step with the viewer's draft in both directions. User
 * input runs through edit(), which copies the draft, changes one field and hands the copy back;
 * refresh() runs the other way, from the viewer into the widgets. The widgets hold no separate
 * model, and the refresh path must not set off the input handlers, or showing a value would count
 * as editing it. The mode bypasses the draft and goes straight to the viewer, while Apply submits
 * the draft under the current mode. The builder methods must all have run before refresh(), which
 * uses their widgets without null checks.
 */
#include "Quorrel/search/ui/ConditionEditorView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/search/ConditionEditor.h"
#include "Quorrel/search/SearchFilterViewer.h"
#include "Quorrel/search/ui/SearchFilterFormSection.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/AppStyle.h"

namespace quorrel {
namespace {

// The error text's style sheet spells the same red as #d72626, so the icon and the text match only
// while both are changed together.
const QColor kEditorErrorColor(0xd7, 0x26, 0x26);

// Rows are added in allCases order and carry no item data. The handlers cast a row index straight
// to the enum and refresh() casts the enum back to an index, so the order of allCases must agree
// with the enum's numeric values, starting at 0. A case listed out of order would show one title
// and store another choice.
template <typename Choice>
QComboBox* makeEditorPicker(const QString& accessibleName, QWidget* parent) {
  auto* picker = new QComboBox(parent);
  picker->setAccessibleName(accessibleName);
  for (const Choice choice : allCases<Choice>()) {
    picker->addItem(searchFilterText(title(choice)));
  }
  return picker;
}

// A title over a control, as a form row of its own.
QWidget* editorLabelled(const QString& text, QWidget* control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(makeSearchFilterCaption(text, row));
  column->addWidget(control);
  return row;
}

// Gives the calendar day in the local time zone, as fromMSecsSinceEpoch yields local time. The
// same instant can therefore show as different days on machines in different zones.
QDate editorDate(Timestamp instant) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(milliseconds).date();
}

// The picked day at the time of day the draft's date had: only the day counts.
Timestamp editorInstant(QDate day, Timestamp previous) {
  // The old time of day is read in local time and joined to the new day, again in local time,
  // matching editorDate(). With a previous value of 5 March 14:30 and 9 March picked, the result
  // is 9 March 14:30. Anything finer than a millisecond is dropped.
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(previous.time_since_epoch()).count();
  const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds).time();
  return Timestamp(std::chrono::milliseconds(QDateTime(day, time).toMSecsSinceEpoch()));
}

// Setting a line edit's text moves its cursor to the end, even when the text is the same. The
// comparison keeps the cursor in place when a refresh follows the user's own typing in the middle
// of the field.
void showEditorText(QLineEdit* field, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  if (field->text() != wanted) {
    const QSignalBlocker quiet(field);
    field->setText(wanted);
  }
}

// The handlers listen to activated, which Qt emits for user choices and not for setCurrentIndex.
// The blocker also silences currentIndexChanged, so a refresh stays quiet for listeners of that
// signal too.
void showEditorIndex(QComboBox* picker, int index) {
  const QSignalBlocker quiet(picker);
  picker->setCurrentIndex(index);
}

}  // namespace

// Keeps a reference to the viewer, which must outlive this widget because later clicks and
// refreshes read through it. The sections are stacked in the order of the calls below, and each
// call also fills the member pointers that the closing refresh() relies on.
ConditionEditorView::ConditionEditorView(SearchFilterViewer& viewer, QWidget* parent)
    : QWidget(parent), viewer_(viewer) {
  setObjectName(QStringLiteral("search-filter.editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(makePresentation());
  column->addWidget(makeNameOrPath());
  column->addWidget(makeKindAndExtension());
  column->addWidget(makeAllocatedSize());
  column->addWidget(makeModified());
  column->addWidget(makeMoreFilters());

  // The footer is a child of this widget but is not added to its column. Whoever takes it from
  // applyFooter() has to place it in a layout; this class goes on updating its contents wherever
  // it sits.
  footer_ = new QWidget(this);
  auto* footer = new QVBoxLayout(footer_);
  footer->setContentsMargins(14, 10, 14, 12);
  footer->setSpacing(6);
  errorRow_ = new QWidget(footer_);
  auto* errorLine = new QHBoxLayout(errorRow_);
  errorLine->setContentsMargins(4, 0, 4, 0);
  auto* errorIcon = new QLabel(errorRow_);
  errorIcon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", kEditorErrorColor).pixmap(12, 12));
  errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
  errorText_ = makeSearchFilterCaption({}, errorRow_);
  errorText_->setObjectName(QStringLiteral("search-filter.filter-error"));
  errorText_->setForegroundRole(QPalette::NoRole);
  errorText_->setStyleSheet(QStringLiteral("color: #d72626;"));
  errorLine->addWidget(errorText_, 1);
  footer->addWidget(errorRow_);

  apply_ = new QPushButton(SymbolIcons::icon("line.3.horizontal.decrease.circle.fill"),
                           searchFilterText(ConditionEditor::applyTitle), footer_);
  apply_->setObjectName(QStringLiteral("search-filter.apply"));
  // A QPushButton's default flag answers Return only inside a QDialog; keyPressEvent() covers
  // Return in other hosts.
  apply_->setDefault(true);
  apply_->setAccessibleDescription(searchFilterText(ConditionEditor::applyAccessibleHint));
  // The draft is checked again at the moment of the click, since the button's enabled state dates
  // from the last refresh() and the draft may have changed since. The mode is also read here, so
  // the search runs under the one selected now.
  connect(apply_, &QPushButton::clicked, this, [this] {
    if (ConditionEditor::canApply(viewer_.draft())) {
      viewer_.applyDraft(viewer_.mode());
    }
  });
  footer->addWidget(apply_);
  applyHint_ = makeSearchFilterCaption(searchFilterText(ConditionEditor::applyHint), footer_);
  footer->addWidget(applyHint_);
  refresh();
}

void ConditionEditorView::keyPressEvent(QKeyEvent* event) {
  // Apply is the form's default button: Return that no field of the editor took presses it.
  const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad flag is masked out because Qt sets it for the keypad's Enter, which would otherwise
  // not count as unmodified. Shift+Return still carries Shift and goes to the base class.
  if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Going through click() reuses the button's own handler and its canApply check. With Apply
    // disabled the key is still swallowed, so it doesn't travel on to a parent widget.
    if (apply_->isEnabled()) {
      apply_->click();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

// Starts from a fresh copy of the viewer's draft, not from the widgets, so fields other than the
// changed one keep the values the viewer holds. `change` runs synchronously, which is why callers
// may capture locals by reference in it. The viewer sees one setDraft() call per edit, with the
// change complete.
void ConditionEditorView::edit(const std::function<void(InvestigationFilterDraft&)>& change) {
  InvestigationFilterDraft draft = viewer_.draft();
  change(draft);
  viewer_.setDraft(std::move(draft));
}

QWidget* ConditionEditorView::makePresentation() {
  auto* section = new SearchFilterFormSection(QStringLiteral("Presentation"), this);
  auto* segments = new QHBoxLayout();
  segments->setSpacing(0);
  modes_ = new QButtonGroup(section);
  modes_->setExclusive(true);
  for (const InvestigationFilterMode mode : allCases<InvestigationFilterMode>()) {
    auto* segment = new QToolButton(section);
    segment->setText(searchFilterText(title(mode)));
    segment->setCheckable(true);
    AppStyle::markSegment(*segment);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segment->setObjectName(QStringLiteral("search-filter.mode.") + searchFilterText(rawValue(mode)));
    // The button id is the enum's numeric value; the handler below casts it back and refresh()
    // looks the segment up by it.
    modes_->addButton(segment, static_cast<int>(mode));
    segments->addWidget(segment);
  }
  // idClicked comes from user clicks and not from setChecked(), so refresh() can move the checked
  // segment without calling setMode() again.
  connect(modes_, &QButtonGroup::idClicked, this,
          [this](int id) { viewer_.setMode(static_cast<InvestigationFilterMode>(id)); });
  section->content()->addWidget(makeSearchFilterCaption(QStringLiteral("Mode"), section));
  section->content()->addLayout(segments);
  modeDetail_ = makeSearchFilterCaption({}, section);
  section->content()->addWidget(modeDetail_);
  return section;
}

// Binds a line edit to one string member of the draft through a pointer to member, so the text
// fields share a single handler. With &InvestigationFilterDraft::minimumSizeMB, typing "12" stores
// "1" and then "12" in that member. The text is stored as typed, without parsing or trimming, so
// half-finished input survives a refresh.
QLineEdit* ConditionEditorView::makeDraftField(const QString& placeholder, std::string InvestigationFilterDraft::*field) {
  auto* edit = new QLineEdit(this);
  edit->setPlaceholderText(placeholder);
  edit->setAccessibleName(placeholder);
  // textEdited fires for user input and not for setText(), which keeps refresh() from writing
  // back. The member pointer is captured by value because the connection outlives this call.
  connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
    // The local variable `edit` hides the method of the same name, hence the explicit this->.
    this->edit([&](InvestigationFilterDraft& draft) { draft.*field = text.toStdString(); });
  });
  return edit;
}

QWidget* ConditionEditorView::makeNameOrPath() {
  auto* section = new SearchFilterFormSection(QStringLiteral("Name or path"), this);
  text_ = makeDraftField(QStringLiteral("Text to match"), &InvestigationFilterDraft::text);
  text_->setObjectName(QStringLiteral("search-filter.text"));
  text_->setToolTip(searchFilterText(ConditionEditor::textHelp));
  // Replaces the accessible name makeDraftField() took from the placeholder, so this has to come
  // after that call.
  text_->setAccessibleName(QStringLiteral("Text to match, compared against the field and rule below"));
  section->content()->addWidget(text_);
  section->content()->addWidget(makeSearchFilterCaption(searchFilterText(ConditionEditor::literalNote), section));
  auto* pickers = new QHBoxLayout();
  field_ = makeEditorPicker<InvestigationTextField>(QStringLiteral("Field"), section);
  field_->setToolTip(QStringLiteral("Field \u2014 search the item's Name only, or its full Path"));
  // The row index is the enum value, as makeEditorPicker() requires; the other pickers' handlers
  // work the same way.
  connect(field_, &QComboBox::activated, this, [this](int index) {
    edit([&](InvestigationFilterDraft& draft) { draft.textField = static_cast<InvestigationTextField>(index); });
  });
  match_ = makeEditorPicker<InvestigationTextMatch>(QStringLiteral("Match"), section);
  match_->setToolTip(QStringLiteral("Match \u2014 how the field must relate to the text above"));
  connect(match_, &QComboBox::activated, this, [this](int index) {
    edit([&](InvestigationFilterDraft& draft) { draft.textMatch = static_cast<InvestigationTextMatch>(index); });
  });
  pickers->addWidget(editorLabelled(QStringLiteral("Field"), field_, section));
  pickers->addWidget(editorLabelled(QStringLiteral("Match"), match_, section));
  section->content()->addLayout(pickers);
  caseSensitive_ = new QCheckBox(QStringLiteral("Case sensitive"), section);
  // Uses clicked instead of toggled: setChecked() in refresh() emits toggled but not clicked, so
  // showing the draft's value doesn't edit it. The date toggles follow the same rule.
  connect(caseSensitive_, &QCheckBox::clicked, this,
          [this](bool on) { edit([&](InvestigationFilterDraft& draft) { draft.caseSensitive = on; }); });
  section->content()->addWidget(caseSensitive_);
  return section;
}

QWidget* ConditionEditorView::makeKindAndExtension() {
  auto* section = new SearchFilterFormSection(QStringLiteral("Kind and extension"), this);
  kind_ = makeEditorPicker<InvestigationFilterDraft::KindChoice>(QStringLiteral("Item kind"), section);
  kind_->setObjectName(QStringLiteral("search-filter.kind"));
  connect(kind_, &QComboBox::activated, this, [this](int index) {
    edit([&](InvestigationFilterDraft& draft) { draft.kind = static_cast<InvestigationFilterDraft::KindChoice>(index); });
  });
  section->content()->addWidget(editorLabelled(QStringLiteral("Item kind"), kind_, section));
  // The whole list stays one string in the draft; nothing is split here, so separators the user
  // has typed remain as they are.
  extensions_ = makeDraftField(QStringLiteral("Extensions (comma or space separated), e.g. mov, zip, psd"),
                               &InvestigationFilterDraft::extensions);
  extensions_->setObjectName(QStringLiteral("search-filter.extensions"));
  extensions_->setToolTip(
      QStringLiteral("Matches any of these \u2014 separate multiple with commas or spaces, e.g. \"mov, zip, psd\""));
  extensions_->setAccessibleDescription(QStringLiteral("Separate multiple extensions with commas or spaces"));
  section->content()->addWidget(extensions_);
  return section;
}

QWidget* ConditionEditorView::makeAllocatedSize() {
  auto* section = new SearchFilterFormSection(QStringLiteral("Allocated size"), this);
  auto* row = new QHBoxLayout();
  // Both bounds are kept as text and are independent of each other here; the editor does not
  // compare minimum with maximum.
  minimumSize_ = makeDraftField(QStringLiteral("Minimum MB"), &InvestigationFilterDraft::minimumSizeMB);
  minimumSize_->setObjectName(QStringLiteral("search-filter.minimum-size"));
  maximumSize_ = makeDraftField(QStringLiteral("Maximum MB"), &InvestigationFilterDraft::maximumSizeMB);
  maximumSize_->setObjectName(QStringLiteral("search-filter.maximum-size"));
  row->addWidget(minimumSize_);
  row->addWidget(maximumSize_);
  section->content()->addLayout(row);
  return section;
}

// Builds the age row and the date rows side by side, and refresh() shows the one that fits the
// picked choice. Hiding a row leaves its draft fields untouched, so switching from age to date and
// back brings the typed days back.
QWidget* ConditionEditorView::makeModified() {
  auto* section = new SearchFilterFormSection(QStringLiteral("Modified"), this);
  modified_ = makeEditorPicker<InvestigationFilterDraft::ModifiedChoice>(QStringLiteral("Modified"), section);
  modified_->setObjectName(QStringLiteral("search-filter.modified"));
  connect(modified_, &QComboBox::activated, this, [this](int index) {
    edit([&](InvestigationFilterDraft& draft) {
      draft.modifiedChoice = static_cast<InvestigationFilterDraft::ModifiedChoice>(index);
    });
  });
  section->content()->addWidget(modified_);
  modifiedDetail_ = makeSearchFilterCaption({}, section);
  section->content()->addWidget(modifiedDetail_);

  ageRow_ = new QWidget(section);
  auto* ages = new QHBoxLayout(ageRow_);
  ages->setContentsMargins(0, 0, 0, 0);
  minimumAge_ = makeDraftField(QStringLiteral("At least days old"), &InvestigationFilterDraft::minimumAgeDays);
  minimumAge_->setObjectName(QStringLiteral("search-filter.minimum-age"));
  maximumAge_ = makeDraftField(QStringLiteral("At most days old"), &InvestigationFilterDraft::maximumAgeDays);
  maximumAge_->setObjectName(QStringLiteral("search-filter.maximum-age"));
  ages->addWidget(minimumAge_);
  ages->addWidget(maximumAge_);
  section->content()->addWidget(ageRow_);

  dateRows_ = new QWidget(section);
  auto* dates = new QVBoxLayout(dateRows_);
  dates->setContentsMargins(0, 0, 0, 0);
  // Builds one toggle and date picker pair and stores the widgets through the two output pointers.
  // The helper itself captures by reference and must not outlive this method, whereas the handlers
  // it connects hold just `this` and a member pointer by value, so they stay valid afterwards.
  const auto makeDateBound = [&](const QString& toggleTitle, const QString& pickerTitle, bool InvestigationFilterDraft::*uses,
                                 Timestamp InvestigationFilterDraft::*date, QCheckBox** toggle, QDateEdit** picker) {
    *toggle = new QCheckBox(toggleTitle, dateRows_);
    connect(*toggle, &QCheckBox::clicked, this,
            [this, uses](bool on) { edit([&](InvestigationFilterDraft& draft) { draft.*uses = on; }); });
    *picker = new QDateEdit(dateRows_);
    (*picker)->setCalendarPopup(true);
    (*picker)->setAccessibleName(pickerTitle);
    (*picker)->setMinimumDate(QDate(100, 1, 1));
    (*picker)->setMaximumDate(QDate(9999, 12, 31));
    // Unlike the other signals used here, dateChanged also fires for programmatic changes, so
    // refresh() must block it around setDate(). The connection is made after the range is set, so
    // setting the limits cannot write to the draft. The draft's previous instant supplies the time
    // of day.
    connect(*picker, &QDateEdit::dateChanged, this, [this, date](QDate day) {
      edit([&](InvestigationFilterDraft& draft) { draft.*date = editorInstant(day, draft.*date); });
    });
    dates->addWidget(*toggle);
    dates->addWidget(*picker);
  };
  makeDateBound(QStringLiteral("On or after"), QStringLiteral("Earliest"), &InvestigationFilterDraft::usesEarliestModifiedDate,
                &InvestigationFilterDraft::earliestModifiedDate, &usesEarliest_, &earliest_);
  makeDateBound(QStringLiteral("On or before"), QStringLiteral("Latest"), &InvestigationFilterDraft::usesLatestModifiedDate,
                &InvestigationFilterDraft::latestModifiedDate, &usesLatest_, &latest_);
  section->content()->addWidget(dateRows_);
  return section;
}

// The disclosure's open state lives in the button alone: it is not part of the draft, and
// refresh() leaves it as the user set it.
QWidget* ConditionEditorView::makeMoreFilters() {
  auto* group = new QWidget(this);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(4, 0, 4, 0);
  auto* disclosure = new QToolButton(group);
  disclosure->setObjectName(QStringLiteral("search-filter.more-filters"));
  disclosure->setText(searchFilterText(ConditionEditor::moreFiltersTitle));
  disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  disclosure->setArrowType(Qt::RightArrow);
  disclosure->setCheckable(true);
  disclosure->setAutoRaise(true);
  auto* note = makeSearchFilterCaption(searchFilterText(ConditionEditor::moreFiltersNote), group);
  // Matches the button's unchecked start, because toggled fires on a change and not for the
  // initial state.
  note->hide();
  // Both captured widgets are children of `group`, so the button that sends the signal and the
  // note go away together.
  connect(disclosure, &QToolButton::toggled, this, [disclosure, note](bool open) {
    disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    note->setVisible(open);
  });
  column->addWidget(disclosure, 0, Qt::AlignLeft);
  column->addWidget(note);
  return group;
}

// Rewrites the widgets from the viewer's current state and may be called repeatedly. `draft` is a
// reference to the viewer's own object, so a setter below that reached edit() could change it
// halfway through; this is why each update either uses a signal the handlers ignore or blocks
// signals.
void ConditionEditorView::refresh() {
  const InvestigationFilterDraft& draft = viewer_.draft();
  const InvestigationFilterMode mode = viewer_.mode();
  // The exclusive group unchecks the previous segment by itself. button() returns null for an id
  // without a segment, in which case the selection stays as it was.
  if (QAbstractButton* segment = modes_->button(static_cast<int>(mode)); segment && !segment->isChecked()) {
    segment->setChecked(true);
  }
  modeDetail_->setText(searchFilterText(detailText(mode)));
  showEditorText(text_, draft.text);
  showEditorIndex(field_, static_cast<int>(draft.textField));
  showEditorIndex(match_, static_cast<int>(draft.textMatch));
  caseSensitive_->setChecked(draft.caseSensitive);
  showEditorIndex(kind_, static_cast<int>(draft.kind));
  showEditorText(extensions_, draft.extensions);
  showEditorText(minimumSize_, draft.minimumSizeMB);
  showEditorText(maximumSize_, draft.maximumSizeMB);
  showEditorIndex(modified_, static_cast<int>(draft.modifiedChoice));
  modifiedDetail_->setText(searchFilterText(detailText(draft.modifiedChoice)));
  // At most one of the two rows is visible; for a choice other than age or date both are hidden.
  ageRow_->setVisible(draft.modifiedChoice == InvestigationFilterDraft::ModifiedChoice::age);
  dateRows_->setVisible(draft.modifiedChoice == InvestigationFilterDraft::ModifiedChoice::date);
  showEditorText(minimumAge_, draft.minimumAgeDays);
  showEditorText(maximumAge_, draft.maximumAgeDays);
  usesEarliest_->setChecked(draft.usesEarliestModifiedDate);
  usesLatest_->setChecked(draft.usesLatestModifiedDate);
  // A picker is shown only while its toggle is on, but its date is still synchronized below, so it
  // is already right when the toggle turns it visible.
  earliest_->setVisible(draft.usesEarliestModifiedDate);
  latest_->setVisible(draft.usesLatestModifiedDate);
  // Compares calendar days, since that is what the picker shows: a draft moving from 09:00 to
  // 17:00 on the same day leaves the picker alone. When the days differ, the blocker keeps
  // setDate() from feeding the date back into the draft.
  for (const auto& [picker, date] : {std::pair{earliest_, draft.earliestModifiedDate}, std::pair{latest_, draft.latestModifiedDate}}) {
    if (picker->date() != editorDate(date)) {
      const QSignalBlocker quiet(picker);
      picker->setDate(editorDate(date));
    }
  }
  const std::optional<std::string> error = viewer_.filterError();
  // Without an error the row is hidden and the label keeps its old text, so its visibility, not
  // its text, tells whether there is an error.
  errorRow_->setVisible(error.has_value());
  if (error) {
    errorText_->setText(searchFilterText(*error));
    errorText_->setAccessibleName(QStringLiteral("Filter error: ") + searchFilterText(*error));
  }
  // Enabled state, tooltip and hint are all derived from the same draft, so they agree with each
  // other after a refresh.
  apply_->setEnabled(ConditionEditor::canApply(draft));
  apply_->setToolTip(searchFilterText(ConditionEditor::applyHelp(draft)));
  applyHint_->setVisible(ConditionEditor::showsApplyHint(draft));
}

}  // namespace quorrel
