/*
 * Lays out the search window, with a header above a splitter that holds the form on the left and
 * the results on the right, and connects it to the panel that holds its state. Changes announced
 * by the viewer or the filter store lead to one deferred refresh(), which brings the header and
 * the sections up to date. Requests to name or delete a filter come back from the panel through
 * presentRequests(), which opens a window-modal dialog and reports its outcome to the panel.
 */
#include "Quorrel/search/ui/SearchFilterWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/search/ui/ConditionEditorView.h"
#include "Quorrel/search/ui/QuickFilterSectionView.h"
#include "Quorrel/search/ui/SavedFilterNamingDialog.h"
#include "Quorrel/search/ui/SavedFilterSectionsView.h"
#include "Quorrel/search/ui/SearchFilterFormSection.h"
#include "Quorrel/search/ui/SearchResultsView.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {
namespace {

constexpr int kFormMinimumWidth = 310;
constexpr int kFormIdealWidth = 350;
constexpr int kFormMaximumWidth = 420;

// Closes the window, the same path as its close button, while it still exists.
std::function<void()> searchFilterCloser(QWidget* window) {
  return [window = QPointer<QWidget>(window)] {
    if (window) {
      window->close();
    }
  };
}

}  // namespace

SearchFilterWindow::SearchFilterWindow(std::shared_ptr<SearchFilterViewer> viewer, MakeItemMenu makeItemMenu,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), panel_(std::move(viewer), searchFilterCloser(this)) {
  setObjectName(QStringLiteral("search-filter.window"));
  // Closing just hides the window, so the same object, with its sections, can be presented again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAccessibleName(QStringLiteral("Search and filter"));
  setWindowTitle(QString::fromStdString(SearchFilterPanel::windowTitle(panel_.viewer().rootPath())));
  setMinimumSize(minimumWidth, minimumHeight);
  resize(defaultWidth, defaultHeight);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  split_ = new QSplitter(Qt::Horizontal, this);
  split_->setChildrenCollapsible(false);
  auto* left = new QWidget(split_);
  left->setMinimumWidth(kFormMinimumWidth);
  left->setMaximumWidth(kFormMaximumWidth);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(0);
  form_ = new QScrollArea(left);
  form_->setObjectName(QStringLiteral("search-filter.form"));
  form_->setWidgetResizable(true);
  form_->setFrameShape(QFrame::NoFrame);
  // The form never scrolls sideways; the resizable content follows the width of the viewport, so
  // the sections have to cope with a narrow form.
  form_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(form_);
  auto* sections = new QVBoxLayout(content);
  sections->setContentsMargins(14, 14, 14, 14);
  sections->setSpacing(14);
  auto* quick = new SearchFilterFormSection(QStringLiteral("Quick Filters"), content);
  quickFilters_ = new QuickFilterSectionView(panel_, quick);
  quick->content()->addWidget(quickFilters_);
  sections->addWidget(quick);
  savedFilters_ = new SavedFilterSectionsView(panel_, content);
  sections->addWidget(savedFilters_);
  editor_ = new ConditionEditorView(panel_.viewer(), content);
  sections->addWidget(editor_);
  // Takes up the spare height, so short sections stay together at the top.
  sections->addStretch();
  form_->setWidget(content);
  leftColumn->addWidget(form_, 1);
  auto* footerDivider = new QFrame(left);
  footerDivider->setFrameShape(QFrame::HLine);
  footerDivider->setFrameShadow(QFrame::Sunken);
  leftColumn->addWidget(footerDivider);
  // The footer comes from the editor but sits outside the scroll area, so it stays in view while
  // the form scrolls. The editor must exist before this point.
  leftColumn->addWidget(editor_->applyFooter());
  results_ = new SearchResultsView(panel_.viewer(), std::move(makeItemMenu), split_);
  // Added in this order, the form gets index 0 and the results index 1, as the stretch factors and
  // sizes below expect.
  split_->addWidget(left);
  split_->addWidget(results_);
  // Extra width goes to the results when the window grows, while the form keeps its width; the
  // user can still drag it between 310 and 420.
  split_->setStretchFactor(0, 0);
  split_->setStretchFactor(1, 1);
  split_->setSizes({kFormIdealWidth, defaultWidth - kFormIdealWidth});
  column->addWidget(split_, 1);

  // Connected after the widgets exist, because refresh() and the dialogs use them; the final
  // refresh() fills in the initial state.
  panel_.setOnRequest([this] { presentRequests(); });
  viewerChanges_ = panel_.viewer().viewerWillChange().subscribe([this] { scheduleRefresh(); });
  storeChanges_ = panel_.viewer().filterStore().objectWillChange.subscribe([this] { scheduleRefresh(); });
  refresh();
}

SearchFilterWindow::~SearchFilterWindow() = default;

QWidget* SearchFilterWindow::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(10);
  auto* symbol = new QLabel(header);
  symbol->setPixmap(SymbolIcons::icon("line.3.horizontal.decrease.circle").pixmap(22, 22));
  row->addWidget(symbol);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(1);
  auto* title = new QLabel(searchFilterText(SearchFilterPanel::title), header);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  titles->addWidget(title);
  auto* note = makeSearchFilterCaption(searchFilterText(SearchFilterPanel::sharedNote), header);
  note->setObjectName(QStringLiteral("search-filter.shared-note"));
  titles->addWidget(note);
  row->addLayout(titles, 1);
  // The chip starts with the current status, so refresh() has something to compare with on its
  // first run.
  chip_ = new SecondaryCompletenessStatusChip(panel_.viewer().completenessStatus(), header);
  row->addWidget(chip_);
  clear_ = new QPushButton(QStringLiteral("Clear"), header);
  clear_->setObjectName(QStringLiteral("search-filter.clear"));
  clear_->setAutoDefault(false);
  clear_->setToolTip(searchFilterText(SearchFilterPanel::clearHelp));
  clear_->setAccessibleDescription(QStringLiteral("Removes the active filter from every view"));
  connect(clear_, &QPushButton::clicked, this, [this] { panel_.clear(); });
  row->addWidget(clear_);
  done_ = new QPushButton(QStringLiteral("Done"), header);
  done_->setObjectName(QStringLiteral("search-filter.done"));
  done_->setAutoDefault(false);
  // Done and Escape both go through the panel's close().
  connect(done_, &QPushButton::clicked, this, [this] { panel_.close(); });
  row->addWidget(done_);
  return header;
}

void SearchFilterWindow::keyPressEvent(QKeyEvent* event) {
  // Escape counts only without modifiers; other keys go to the base class, which ignores what it
  // does not handle so that the event can travel on.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    panel_.close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SearchFilterWindow::present(bool toFront) { toFront ? bringWindowToFront(*this) : show(); }

void SearchFilterWindow::scheduleRefresh() {
  // On the next turn, once the announced change has landed; once for a burst of changes.
  if (!refreshPending_) {
    refreshPending_ = true;
    // With this window as the timer's context, the call is dropped if the window is destroyed
    // before the next turn.
    QTimer::singleShot(0, this, [this] { refresh(); });
  }
}

void SearchFilterWindow::refresh() {
  // Cleared first, so a change announced while the sections are refreshing schedules another pass
  // instead of being lost.
  refreshPending_ = false;
  clear_->setVisible(panel_.showsClear());
  // The chip is touched just when the status differs from the one it shows.
  if (const SecondaryCompletenessStatus status = panel_.viewer().completenessStatus(); !(status == chip_->status())) {
    chip_->setStatus(status);
  }
  quickFilters_->refresh();
  savedFilters_->refresh();
  editor_->refresh();
  results_->refresh();
}

void SearchFilterWindow::presentRequests() {
  // A sheet that already shows the same action is left alone, together with the text typed into
  // it; one for another action is replaced.
  if (const auto& action = panel_.namingAction();
      action && (!namingSheet_ || namingSheet_->sheet().action().identity() != action->identity())) {
    if (namingSheet_) {
      // Cuts the old sheet's finished signal from this window, since its handler calls
      // dismissNaming() and would drop the request that the new sheet is about to show.
      namingSheet_->disconnect(this);
      namingSheet_->deleteLater();
    }
    namingSheet_ = new SavedFilterNamingDialog(
        *action, [this](const std::string& name) { panel_.commitName(name); }, this);
    // Runs for a commit as well as a cancel; on a commit the name has already reached
    // commitName(). The handler captures its own sheet, so it deletes that one even if
    // namingSheet_ has moved on.
    connect(namingSheet_, &QDialog::finished, this, [this, sheet = namingSheet_.data()] {
      panel_.dismissNaming();
      sheet->deleteLater();
    });
    namingSheet_->open();
  }
  // No second box is opened while deleteConfirmation_ still points to one.
  if (const auto& pending = panel_.pendingDeletion(); pending && !deleteConfirmation_) {
    auto* confirmation = new QMessageBox(QMessageBox::Warning, searchFilterText(SearchFilterPanel::deleteTitle),
                                         searchFilterText(SearchFilterPanel::deleteTitle), QMessageBox::NoButton, this);
    confirmation->setObjectName(QStringLiteral("search-filter.delete-confirmation"));
    confirmation->setWindowModality(Qt::WindowModal);
    confirmation->setInformativeText(searchFilterText(SearchFilterPanel::deleteMessage(*pending)));
    QPushButton* remove = confirmation->addButton(searchFilterText(SearchFilterPanel::deleteButtonTitle(*pending)),
                                                  QMessageBox::DestructiveRole);
    confirmation->addButton(QMessageBox::Cancel);
    // Return and Escape both cancel, so deleting takes a deliberate choice of the other button.
    confirmation->setDefaultButton(QMessageBox::Cancel);
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, remove] {
      // A button added with custom text has no standard result code, so the clicked button itself
      // is compared. Cancel, Escape and closing the box end up in the other branch.
      if (confirmation->clickedButton() == remove) {
        panel_.confirmDeletion();
      } else {
        panel_.dismissDeletion();
      }
      confirmation->deleteLater();
    });
    deleteConfirmation_ = confirmation;
    // open() returns at once, so the outcome is handled in the finished handler above, not after
    // this line.
    confirmation->open();
  }
}

}  // namespace quorrel
