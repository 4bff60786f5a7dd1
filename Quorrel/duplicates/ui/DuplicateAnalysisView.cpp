/*
 * Builds the widgets once in the constructor and from then on only redraws them from the view
 * model. Each announcement of the model runs render, which updates the header, rebuilds the root
 * chips and picks one page of the stack. User actions go the other way, as calls on the model, and
 * show up here when it announces the change. Work that must not happen inside such an announcement
 * or a chip's own click is put off with a zero timer.
 */
#include "Quorrel/duplicates/ui/DuplicateAnalysisView.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/text/AccessibilityIdentifierToken.h"
#include "Quorrel/duplicates/ui/DuplicateCompletenessChip.h"
#include "Quorrel/duplicates/ui/DuplicateResultsPane.h"
#include "Quorrel/duplicates/ui/DuplicateWindowStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "Quorrel/widgets/ui/MenuItemText.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

QFrame* dupViewDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* dupViewSymbol(std::string_view symbol, int side, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::icon(symbol).pixmap(side, side));
  label->setFixedSize(side, side);
  label->setAccessibleName(QString());
  return label;
}

}  // namespace

// The parameter is moved from in the initializer list, so the body must use model_. The make
// functions assign the member pointers that render dereferences, so they all have to run before
// the first render.
DuplicateAnalysisView::DuplicateAnalysisView(std::shared_ptr<DuplicateAnalysisViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("duplicates.view"));
  setAccessibleName(QStringLiteral("Verified duplicate files"));
  setMinimumSize(780, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  layout->addWidget(dupViewDivider(this));
  layout->addWidget(makeRootBar());
  layout->addWidget(dupViewDivider(this));
  // renderContent switches pages by widget pointer, not by index, so the order in which they are
  // added here doesn't matter.
  content_ = new QStackedWidget(this);
  content_->addWidget(makeMessageCard());
  content_->addWidget(makeIntroduction());
  content_->addWidget(makeRunningStatus());
  results_ = new DuplicateResultsPane(model_, content_);
  content_->addWidget(results_);
  layout->addWidget(content_, 1);

  // Escape does nothing while no analysis runs; it does not close the window from here.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (model_->isAnalysisRunning()) {
      model_->cancelAnalysis();
    }
  });
  // modelChanges_ is declared after model_, so the token is destroyed before the view lets go of
  // its share of the model.
  modelChanges_ = model_->changed.subscribe([this] { render(); });
  // Draws the state the model already has, without waiting for a first change.
  render();
}

// Runs every time the widget is shown, not just the first time, so file states are refreshed when
// the window comes back after being hidden.
void DuplicateAnalysisView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->refreshDisplayedFileStates();
}

QWidget* DuplicateAnalysisView::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 16, 20, 16);
  row->setSpacing(16);
  row->addWidget(dupViewSymbol("doc.on.doc.fill", 30, header), 0, Qt::AlignTop);

  auto* titles = new QVBoxLayout();
  titles->setSpacing(5);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Verified Duplicates"), header);
  title->setFont(dupFont(font(), 1.55, QFont::DemiBold));
  titleRow->addWidget(title);
  // The secondary colour at a tenth, behind the secondary text.
  notAnalyzedBadge_ = new DupCapsule(0.6 * 0.1, header);
  notAnalyzedBadge_->setObjectName(QStringLiteral("duplicates.status.not-analyzed"));
  notAnalyzedBadge_->setToolTip(QStringLiteral("Start analysis to verify exact duplicate file contents."));
  notAnalyzedBadge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  {
    auto* badgeRow = new QHBoxLayout(notAnalyzedBadge_);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    auto* badgeLabel = new DupSymbolLabel("circle.dashed", QStringLiteral("Not analyzed yet"), notAnalyzedBadge_);
    badgeLabel->setTextFont(dupFont(font(), 0.85, QFont::DemiBold));
    badgeRow->addWidget(badgeLabel);
    notAnalyzedBadge_->setAccessibleName(badgeLabel->text());
  }
  titleRow->addWidget(notAnalyzedBadge_);
  // Starts hidden or visible as renderHeader decides: the badge stands in for the chip as long as
  // there is no job.
  completenessChip_ = new DuplicateCompletenessChip(model_->viewerLink(), header);
  titleRow->addWidget(completenessChip_);
  titleRow->addStretch(1);
  titles->addLayout(titleRow);
  titles->addWidget(
      dupSecondaryLabel(QStringLiteral("Find files with matching content, then inspect the exact copies."), header));
  row->addLayout(titles, 1);

  auto* controls = new QVBoxLayout();
  controls->setSpacing(8);
  minimumSize_ = new QComboBox(header);
  minimumSize_->setObjectName(QStringLiteral("duplicates.minimum-size"));
  minimumSize_->setAccessibleName(QStringLiteral("Minimum file size"));
  minimumSize_->setToolTip(QStringLiteral("Smaller files require more metadata and content reads"));
  minimumSize_->setFixedWidth(190);
  // The byte count travels as item data. The handler below reads it to set the model's minimum,
  // and renderHeader compares it to find the entry to select, so both must keep reading it as a
  // 64-bit integer.
  for (const auto& option : DuplicateAnalysisViewModel::minimumSizeOptions) {
    minimumSize_->addItem(dupText(option.label), QVariant::fromValue<qint64>(option.bytes));
  }
  // `activated` fires for the user's choice only, not for setCurrentIndex. With
  // `currentIndexChanged`, the selection made in renderHeader would call back into the model
  // during its own announcement.
  connect(minimumSize_, &QComboBox::activated, this,
          [this](int index) { model_->setMinimumLogicalBytes(minimumSize_->itemData(index).toLongLong()); });
  auto* minimumRow = new QHBoxLayout();
  minimumRow->setSpacing(6);
  auto* minimumTitle = new QLabel(QStringLiteral("Minimum file size"), header);
  minimumTitle->setBuddy(minimumSize_);
  minimumRow->addWidget(minimumTitle);
  minimumRow->addWidget(minimumSize_);
  controls->addLayout(minimumRow);
  // Created without text, because the title, the tooltip and the enabled state come from the model
  // in renderHeader.
  startButton_ = new QPushButton(header);
  AppStyle::markAccent(*startButton_);
  startButton_->setObjectName(QStringLiteral("duplicates.start"));
  startButton_->setDefault(true);
  startButton_->setShortcut(QKeySequence(Qt::Key_Return));
  connect(startButton_, &QPushButton::clicked, this, [this] { pressStart(); });
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), header);
  cancelButton_->setObjectName(QStringLiteral("duplicates.cancel"));
  cancelButton_->setToolTip(QStringLiteral("Cancel Analysis - stop reading files and discard the incomplete pass"));
  connect(cancelButton_, &QPushButton::clicked, this, [this] { model_->cancelAnalysis(); });
  controls->addWidget(startButton_, 0, Qt::AlignRight);
  controls->addWidget(cancelButton_, 0, Qt::AlignRight);
  row->addLayout(controls);
  return header;
}

// Builds the fixed parts of the row. The inner layout chips_ stays empty here and is filled by
// renderRootBar, so chips can be replaced without touching the label or the add button.
QWidget* DuplicateAnalysisView::makeRootBar() {
  QWidget* bar = dupTintedBar(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 10, 20, 10);
  row->setSpacing(10);
  auto* searchIn = new DupSymbolLabel("scope", QStringLiteral("Search in"), bar);
  searchIn->setTextFont(dupFont(font(), 0.85, QFont::DemiBold));
  searchIn->setAccessibleName(QString());  // the chips say what is searched
  row->addWidget(searchIn);
  chips_ = new QHBoxLayout();
  chips_->setSpacing(8);
  row->addLayout(chips_);
  addVolume_ = new QToolButton(bar);
  addVolume_->setObjectName(QStringLiteral("duplicates.add-volume"));
  addVolume_->setText(QStringLiteral("Add Volume"));
  addVolume_->setIcon(SymbolIcons::icon("plus.circle"));
  addVolume_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addVolume_->setAutoRaise(true);
  addVolume_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(addVolume_);
  // The menu is refilled each time it opens, so it offers the volumes that can be added at that
  // moment and needs no update in render.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    const auto volumes = model_->addableVolumes();
    // A disabled entry tells the user why there is nothing to pick, instead of an empty menu.
    if (volumes.empty()) {
      menu->addAction(QStringLiteral("No other mounted volumes"))->setEnabled(false);
    }
    for (const VolumeInfo& volume : volumes) {
      // `volume` is captured by value, because the list it comes from is gone by the time the
      // action is triggered.
      connect(menu->addAction(menuItemText(displayedName(volume.name))), &QAction::triggered, this,
              [this, volume] { model_->addVolume(volume); });
    }
  });
  addVolume_->setMenu(menu);
  row->addWidget(addVolume_);
  row->addStretch(1);
  return bar;
}

// Builds an empty frame for the card; renderContent sets symbol, title and message before it
// brings this page to the front.
QWidget* DuplicateAnalysisView::makeMessageCard() {
  messageCard_ = new QWidget(this);
  auto* outer = new QVBoxLayout(messageCard_);
  outer->setContentsMargins(32, 32, 32, 32);
  outer->addStretch(1);
  auto* card = new QWidget(messageCard_);
  card->setFixedWidth(520);
  auto* column = new QVBoxLayout(card);
  column->setSpacing(12);
  cardSymbol_ = new QLabel(card);
  cardSymbol_->setAlignment(Qt::AlignCenter);
  cardTitle_ = new QLabel(card);
  cardTitle_->setObjectName(QStringLiteral("duplicates.message-title"));
  cardTitle_->setFont(dupFont(font(), 1.25, QFont::DemiBold));
  cardTitle_->setAlignment(Qt::AlignCenter);
  cardTitle_->setWordWrap(true);
  cardMessage_ = dupSecondaryLabel(QString(), card);
  cardMessage_->setObjectName(QStringLiteral("duplicates.message"));
  cardMessage_->setAlignment(Qt::AlignCenter);
  cardMessage_->setWordWrap(true);
  column->addWidget(cardSymbol_);
  column->addWidget(cardTitle_);
  column->addWidget(cardMessage_);
  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  return messageCard_;
}

QWidget* DuplicateAnalysisView::makeIntroduction() {
  introduction_ = new QWidget(this);
  introduction_->setObjectName(QStringLiteral("duplicates.introduction"));
  auto* outer = new QVBoxLayout(introduction_);
  outer->setContentsMargins(32, 32, 32, 32);
  // This stretch and the one at the end share the spare height, which centres the content
  // vertically.
  outer->addStretch(1);
  auto* intro = new QWidget(introduction_);
  // A fixed width lets the wrapped text take the height it needs.
  intro->setFixedWidth(560);
  auto* column = new QVBoxLayout(intro);
  column->setSpacing(16);
  auto* symbol = dupViewSymbol("doc.on.doc.fill", 44, intro);
  column->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Find exact duplicate content"), intro);
  title->setFont(dupFont(font(), 1.25, QFont::DemiBold));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* body = dupSecondaryLabel(
      QStringLiteral("Quorrel compares file contents, keeps paths and hashes on this computer, and only shows groups "
                     "where every checked byte matches."),
      intro);
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  column->addWidget(body);
  auto* facts = new QHBoxLayout();
  facts->setSpacing(10);
  facts->addStretch(1);
  for (const auto& [factSymbol, fact] : {std::pair{"checkmark.seal", "Exact byte match"}, std::pair{"lock", "Local only"},
                                          std::pair{"arrow.triangle.branch", "No symlinks followed"}}) {
    auto* label = new DupSymbolLabel(factSymbol, QString::fromUtf8(fact), intro);
    label->setTextFont(dupFont(font(), 0.85, QFont::Normal));
    facts->addWidget(label);
  }
  facts->addStretch(1);
  column->addLayout(facts);
  introStart_ = new QPushButton(QStringLiteral("Start Analysis"), intro);
  introStart_->setObjectName(QStringLiteral("duplicates.intro-start"));
  AppStyle::markAccent(*introStart_);
  connect(introStart_, &QPushButton::clicked, this, [this] { pressStart(); });
  column->addWidget(introStart_, 0, Qt::AlignHCenter);
  outer->addWidget(intro, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  return introduction_;
}

// Builds the page with blank labels, which renderContent fills from the job's progress on each
// render.
QWidget* DuplicateAnalysisView::makeRunningStatus() {
  running_ = new QWidget(this);
  running_->setObjectName(QStringLiteral("duplicates.running"));
  auto* column = new QVBoxLayout(running_);
  column->setSpacing(16);
  column->addStretch(1);
  auto* spinner = new QProgressBar(running_);
  // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(240);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  phase_ = new QLabel(running_);
  phase_->setFont(dupFont(font(), 1.1, QFont::DemiBold));
  column->addWidget(phase_, 0, Qt::AlignHCenter);
  visited_ = dupSecondaryLabel(QString(), running_);
  column->addWidget(visited_, 0, Qt::AlignHCenter);
  read_ = dupSecondaryLabel(QString(), running_);
  read_->setFont(dupFont(font(), 0.85, QFont::Normal));
  column->addWidget(read_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return running_;
}

// Shared by both start buttons. Their enabled state dates from the last render, so the model is
// asked again before the request is made.
void DuplicateAnalysisView::pressStart() {
  if (model_->canStartAnalysis()) {
    model_->requestAnalysis();
  }
}

// Redraws everything on each change and may run any number of times for the same state. The flag
// is raised before the timer is queued, so renders that come while the alert is waiting or open
// don't queue a second one.
void DuplicateAnalysisView::render() {
  renderHeader();
  renderRootBar();
  renderContent();
  if (model_->revealError() && !showingRevealError_) {
    // Not inside the model's announcement: the alert runs its own event loop.
    showingRevealError_ = true;
    // With the view as context object, Qt drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { showRevealError(); });
  }
}

// The error is read when the alert opens, not when it was queued, so value_or covers an error
// cleared in between. exec returns only after the alert is closed, and model changes can still
// render the view behind it.
void DuplicateAnalysisView::showRevealError() {
  QMessageBox alert(QMessageBox::Warning, QStringLiteral("Couldn\u2019t reveal file"),
                    QString::fromStdString(model_->revealError().value_or("")), QMessageBox::Ok, this);
  alert.setObjectName(QStringLiteral("duplicates.reveal-error"));
  alert.exec();
  // Both resets are needed: with the flag left up no later error would be shown, and with the
  // error left in the model the next render would open the alert again.
  showingRevealError_ = false;
  model_->clearRevealError();
}

void DuplicateAnalysisView::renderHeader() {
  const auto* job = model_->currentJob();
  notAnalyzedBadge_->setVisible(job == nullptr);
  completenessChip_->setVisible(job != nullptr);
  // The chip keeps its own copy: hand it one only when the job or its state changed.
  const auto chipJob = job ? std::optional(std::pair(job->id, job->state)) : std::nullopt;
  // Progress within one state leaves the pair equal, so the chip is not handed a new copy for it.
  // Without a job both sides are empty and setJob is skipped, unless a job was shown before.
  if (chipJob != chipJob_) {
    chipJob_ = chipJob;
    completenessChip_->setJob(job ? std::optional(*job) : std::nullopt);
  }
  // A minimum that matches no entry leaves the current selection as it is.
  for (int index = 0; index < minimumSize_->count(); ++index) {
    if (minimumSize_->itemData(index).toLongLong() == model_->minimumLogicalBytes()) {
      minimumSize_->setCurrentIndex(index);
    }
  }
  const bool running = model_->isAnalysisRunning();
  // Start and cancel share one place in the header, and exactly one of them is meant to show at a
  // time.
  cancelButton_->setVisible(running);
  startButton_->setVisible(!running);
  startButton_->setText(dupText(model_->startTitle()));
  startButton_->setEnabled(model_->canStartAnalysis());
  startButton_->setToolTip(dupText(model_->startHelp()));
  introStart_->setEnabled(model_->canStartAnalysis());
  introStart_->setToolTip(dupText(model_->startHelp()));
}

void DuplicateAnalysisView::renderRootBar() {
  // takeAt returns null once the layout is empty, which ends the loop. A layout item does not own
  // its widget, so both are deleted. The chip and its children are gone at once, which is why a
  // chip's button must not cause a render from inside its own click.
  while (QLayoutItem* item = chips_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const bool running = model_->isAnalysisRunning();
  for (const std::string& path : model_->selectedRootPaths()) {
    const auto readiness = model_->volumeReadiness(path);
    const QString name = QString::fromStdString(model_->volumeDisplayName(path));
    const QString label = dupText(DuplicateVolumePickerModel::label(readiness));
    // Created without a parent; adding it to chips_ at the end of the loop gives it to the bar
    // that owns the layout.
    auto* chip = new DupCapsule(0.12);
    chip->setObjectName(QStringLiteral("duplicates.volume-chip.") +
                        QString::fromStdString(accessibilityIdentifierToken(path)));
    chip->setToolTip(dupText(DuplicateVolumePickerModel::help(readiness)));
    // Joins both labels into one name for screen readers, for example "Data, Not scanned".
    chip->setAccessibleName(name + QStringLiteral(", ") + label);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* title = new QLabel(name, chip);
    title->setFont(dupFont(font(), 0.85, QFont::Medium));
    row->addWidget(title);
    auto* state = new QLabel(label, chip);
    QPalette statePalette = state->palette();
    // Only a ready root gets the quiet secondary colour; the other four states are drawn in
    // orange.
    statePalette.setColor(QPalette::WindowText, readiness == DuplicateAnalysisViewModel::Readiness::ready
                                                    ? dupSecondaryColor(statePalette)
                                                    : dupOrange(statePalette));
    state->setPalette(statePalette);
    state->setFont(dupFont(font(), 0.78, QFont::Normal));
    row->addWidget(state);
    // The window's own root gets no remove button, so it can't be taken out of the search from
    // here.
    if (path != model_->rootPath()) {
      auto* remove = new QToolButton(chip);
      remove->setIcon(SymbolIcons::icon("xmark.circle.fill"));
      remove->setAutoRaise(true);
      // The roots stay fixed while an analysis runs; the add button below follows the same rule.
      remove->setEnabled(!running);
      remove->setAccessibleName(QStringLiteral("Remove ") + name + QStringLiteral(" from this search"));
      remove->setToolTip(running ? QStringLiteral("Cancel the running analysis before removing this volume")
                                 : remove->accessibleName());
      connect(remove, &QToolButton::clicked, this, [this, path] {
        // The chip goes with the change: let its click finish first.
        QTimer::singleShot(0, this, [this, path] { model_->removeVolume(path); });
      });
      row->addWidget(remove);
    }
    chips_->addWidget(chip);
  }
  addVolume_->setEnabled(!running);
  addVolume_->setToolTip(running ? QStringLiteral("Cancel the running analysis before changing which volumes are searched")
                                 : QStringLiteral("Search another mounted volume for the same verified duplicates, "
                                                  "grouped together with ") +
                                       QString::fromStdString(model_->volumeDisplayName(model_->rootPath())));
}

// A message card takes precedence over whatever content the model names. Introduction and running
// come next, and anything else falls through to the results.
void DuplicateAnalysisView::renderContent() {
  using Content = DuplicateAnalysisViewModel::Content;
  const Content content = model_->content();
  if (const auto card = model_->messageCard()) {
    cardSymbol_->setPixmap(SymbolIcons::icon(card->symbol).pixmap(38, 38));
    cardTitle_->setText(QString::fromStdString(card->title));
    cardMessage_->setText(QString::fromStdString(card->message));
    content_->setCurrentWidget(messageCard_);
  } else if (content == Content::introduction) {
    content_->setCurrentWidget(introduction_);
  } else if (content == Content::running) {
    const auto* job = model_->currentJob();
    // Without a job the labels are written from a default progress value rather than through a
    // null pointer.
    const DuplicateAnalysisProgress progress = job ? job->progress : DuplicateAnalysisProgress();
    phase_->setText(dupText(DuplicateAnalysisViewModel::phaseText(progress.phase)));
    visited_->setText(QString::fromStdString(DuplicateAnalysisViewModel::visitedText(progress)));
    read_->setText(QString::fromStdString(DuplicateAnalysisViewModel::readText(progress)));
    running_->setAccessibleName(QString::fromStdString(DuplicateAnalysisViewModel::runningAccessibilityLabel(progress)));
    content_->setCurrentWidget(running_);
  } else {
    content_->setCurrentWidget(results_);
    // The results pane is told to render only when it is the page on show, so the other states
    // spend no work on it.
    results_->render();
  }
}

}  // namespace quorrel
