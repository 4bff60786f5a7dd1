/*
 * Builds a guide dialog from content computed once, in the constructor, from the result it is
 * given. A fixed header with the closing button sits above a scrolling page that holds the
 * optional result block, two panels of collapsible entries and the help button. The entry bodies
 * are made first without a parent, then makePanel() adopts them and ties each to a toggle. The
 * order of the makePanel() calls therefore sets the order of entries_.
 */
#include "Quorrel/storage/ui/StorageAccountingGuideDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QFrame* guideDivider(QWidget* parent) {
  auto* divider = new QFrame(parent);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  return divider;
}

// One reading's four labelled paragraphs.
QWidget* guideMetricParagraphs(const StorageMetricExplanation& explanation) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 7, 0, 0);
  column->setSpacing(8);
  // The pairs hold the addresses of the explanation's strings, so nothing is copied until each
  // becomes a QString. The explanation only has to last for this call.
  for (const auto& [title, text] : {std::pair{"Meaning", &explanation.meaning}, std::pair{"Source", &explanation.source},
                                    std::pair{"How it fits", &explanation.relationship},
                                    std::pair{"Important limitation", &explanation.caution}}) {
    auto* paragraph = new QVBoxLayout;
    paragraph->setSpacing(2);
    paragraph->addWidget(storageLabel(QString::fromUtf8(title), 0.85, QFont::DemiBold, false, content));
    paragraph->addWidget(storageLabel(QString::fromStdString(*text), 0.85, QFont::Normal, true, content));
    column->addLayout(paragraph);
  }
  return content;
}

// Gives the answer the same 7 pixel gap below its toggle as a reading's paragraphs. The widget has
// no parent yet, and the caller must pass it on to one.
QWidget* guideAnswer(const std::string& answer) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 7, 0, 0);
  column->addWidget(storageLabel(QString::fromStdString(answer), 0.95, QFont::Normal, true, content));
  return content;
}

}  // namespace

StorageAccountingGuideDialog::StorageAccountingGuideDialog(const std::optional<StorageAccountingResult>& result,
                                                           std::function<void(std::string_view anchor)> openHelp,
                                                           QWidget* parent)
    : QDialog(parent), content_(StorageAccountingGuideContent::of(result)) {
  setObjectName(QStringLiteral("storage.guide"));
  setWindowTitle(storageText(StorageAccountingGuideContent::title));
  setAccessibleName(QStringLiteral("Storage Accounting guide"));
  // Blocks input to the parent window while the guide is open, but leaves other top-level windows
  // usable.
  setWindowModality(Qt::WindowModal);
  setMinimumSize(620, 520);
  resize(680, 640);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(makeHeader());
  outer->addWidget(guideDivider(this));

  auto* scroll = new QScrollArea(this);
  // Lets the page take the viewport's width, so long texts wrap instead of running past the edge.
  // This is what makes it possible to turn the horizontal bar off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keeping the bar in place all the time holds the page width steady, so texts do not wrap anew
  // when opening an entry makes the page taller than the viewport.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* page = new QWidget(scroll);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(18);
  if (content_.thisResult) {
    column->addWidget(makeThisResult(*content_.thisResult));
  }
  // These bodies belong to no widget until makePanel() takes them, so each one collected here has
  // to be passed on.
  std::vector<std::pair<QString, QWidget*>> metrics;
  for (const StorageAccountingGuideContent::Metric& metric : content_.metrics) {
    metrics.emplace_back(QString::fromStdString(metric.label), guideMetricParagraphs(metric.explanation));
  }
  column->addWidget(makePanel(QStringLiteral("What each number means"), metrics));
  std::vector<std::pair<QString, QWidget*>> questions;
  for (const StorageAccountingQuestion& question : content_.questions) {
    questions.emplace_back(QString::fromStdString(question.question), guideAnswer(question.answer));
  }
  column->addWidget(makePanel(QStringLiteral("Common questions"), questions));

  helpButton_ = new QPushButton(SymbolIcons::icon("questionmark.circle"),
                                storageText(StorageAccountingGuideContent::helpButton), page);
  helpButton_->setObjectName(QStringLiteral("storage.guide.help"));
  helpButton_->setToolTip(storageText(StorageAccountingGuideContent::helpTooltip));
  helpButton_->setWhatsThis(QStringLiteral("Opens the bundled offline help topic"));
  // Push buttons in a dialog are auto-default and would take over Return when focused. Turning
  // that off here leaves Return with the Done button.
  helpButton_->setAutoDefault(false);
  // Has to come before the connect below, which moves openHelp into the lambda; after that the
  // parameter no longer tells whether a function was given. Without one the button stays disabled
  // and emits no clicks, so the empty function, which would throw, is not called.
  helpButton_->setEnabled(static_cast<bool>(openHelp));
  connect(helpButton_, &QPushButton::clicked, this,
          [openHelp = std::move(openHelp)] { openHelp(StorageAccountingGuideContent::helpAnchor); });
  column->addWidget(helpButton_, 0, Qt::AlignLeft);
  // Takes up the spare height, so with few entries open the content stays at the top instead of
  // spreading out.
  column->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);
}

QWidget* StorageAccountingGuideDialog::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(18, 18, 18, 18);
  row->setSpacing(14);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(storageLabel(storageText(StorageAccountingGuideContent::title), 1.4, QFont::DemiBold, false, header));
  titles->addWidget(storageLabel(storageText(StorageAccountingGuideContent::subtitle), 1.0, QFont::Normal, true, header));
  row->addLayout(titles, 1);
  auto* done = new QPushButton(QStringLiteral("Done"), header);
  done->setObjectName(QStringLiteral("storage.guide.done"));
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  row->addWidget(done, 0, Qt::AlignTop);
  return header;
}

QWidget* StorageAccountingGuideDialog::makeThisResult(const StorageAccountingGuideContent::ThisResult& thisResult) {
  // Made without a parent: adding it to the page's layout in the constructor gives it one.
  auto* block = new StorageRoundedFrame(StorageBoxStyle::accent(0.07, std::nullopt, 10));
  block->setObjectName(QStringLiteral("storage.guide.this-result"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(5);
  column->addWidget(storageLabel(QStringLiteral("This result"), 1.05, QFont::DemiBold, false, block));
  column->addWidget(storageLabel(QString::fromStdString(thisResult.title), 1.0, QFont::DemiBold, false, block));
  column->addWidget(storageLabel(QString::fromStdString(thisResult.summary), 0.95, QFont::Normal, true, block));
  return block;
}

// Makes a titled section and, for each entry, a toggle, its body and a divider. It takes ownership
// of the bodies by reparenting them to the panel, so a body can be used in one panel only. An
// empty list leaves the heading over an empty panel.
QWidget* StorageAccountingGuideDialog::makePanel(const QString& heading,
                                                 const std::vector<std::pair<QString, QWidget*>>& entries) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QLabel* title = storageLabel(heading, 1.05, QFont::DemiBold, false, section);
  // Tells a screen reader that this label is a heading, which its larger type shows only to the
  // eye.
  title->setAccessibleDescription(QStringLiteral("heading"));
  column->addWidget(title);
  auto* panel = new StorageRoundedFrame(StorageBoxStyle{QPalette::Base, 1.0, std::nullopt, 1.0, 10}, section);
  auto* list = new QVBoxLayout(panel);
  list->setContentsMargins(12, 12, 12, 12);
  list->setSpacing(9);
  for (const auto& [label, content] : entries) {
    QToolButton* toggle = storageDisclosureToggle(label, QFont::Medium, panel);
    content->setParent(panel);
    // An explicit hide keeps the body closed when the dialog is shown; a child that was merely not
    // shown yet would appear along with its parent. From then on the toggle's checked state
    // decides.
    content->hide();
    connect(toggle, &QToolButton::toggled, content, &QWidget::setVisible);
    list->addWidget(toggle, 0, Qt::AlignLeft);
    list->addWidget(content);
    list->addWidget(guideDivider(panel));
    // Appends across calls, so the toggles of the second panel follow those of the first.
    entries_.push_back(toggle);
  }
  column->addWidget(panel);
  return section;
}

}  // namespace quorrel
