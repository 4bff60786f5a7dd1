/*
 * Draws the current step of the model and forwards button presses to it. The constructor builds
 * the header, the page slot and the footer, draws once and then subscribes to model changes; a
 * burst of changes leads to one queued refresh. That refresh updates the header, swaps the page if
 * the step changed or else refreshes it, and updates the footer last. Header and footer widgets
 * stay for the life of the window, while pages are replaced as the steps change, with shownStep_
 * recording the step the page was built for.
 */
#include "Quorrel/guide/ui/FeatureGuideWindow.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/guide/FeatureGuideAccessPageText.h"
#include "Quorrel/guide/ui/FeatureGuideAccessPage.h"
#include "Quorrel/guide/ui/FeatureGuideCompletionPage.h"
#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"
#include "Quorrel/guide/ui/FeatureGuideTopicPage.h"
#include "Quorrel/guide/ui/FeatureGuideVolumePage.h"

namespace quorrel {
namespace {

// Holds views and not copies, so the text behind them has to outlive the heading's use in
// showHeader.
struct StepHeading {
  std::string_view title;
  std::string_view symbolName;
};

StepHeading stepHeading(const OnboardingStep& step) {
  // A step of kind topic must carry a topic, since it is dereferenced here. The done case leaves
  // the switch for the return below, which also gives the function a result for any other value.
  switch (step.kind) {
    case OnboardingStep::Kind::filesystemAccess:
      return {featureGuideAccessPageText(FeatureGuideAccessPageText::header), "lock.shield"};
    case OnboardingStep::Kind::topic:
      return {featureGuideTopicText(*step.topic).title, featureGuideTopicSymbolName(*step.topic)};
    case OnboardingStep::Kind::done:
      break;
  }
  return {"You're up to speed", "checkmark.seal"};
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// Pages longer than the window scroll; the volume list and the completion page do not need to.
QWidget* scrolling(FeatureGuidePage* page, const QString& identifier, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(identifier);
  // The page follows the width of the viewport, so its labels wrap to fit; this matters because
  // the horizontal scroll bar is switched off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the page, so deleting the holder deletes the page too.
  scroll->setWidget(page);
  return scroll;
}

}  // namespace

FeatureGuideWindow::FeatureGuideWindow(std::shared_ptr<OnboardingViewModel> model,
                                       std::function<void()> openReadOnlyHelp, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(std::move(model)), openReadOnlyHelp_(std::move(openReadOnlyHelp)) {
  setWindowTitle(QStringLiteral("Quorrel \u2014 Feature Guide"));
  setObjectName(QStringLiteral("feature-guide.content"));
  setMinimumSize(minimumWidth, minimumHeight);
  resize(contentWidth, contentHeight);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(18);
  buildHeader(*column);
  column->addWidget(divider(this));
  pageSlot_ = new QVBoxLayout();
  pageSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(pageSlot_, 1);
  column->addWidget(divider(this));
  buildFooter(*column);
  // Header and footer must exist by now: the first refresh writes to their labels and buttons, and
  // the focus search compares against the footer buttons.
  refresh();
  // Once per burst of changes, after the change landed.
  changes_ = model_->objectWillChange.subscribe([this] {
    // exchange returns the old flag, so the first notification queues the timer and the following
    // ones find true and do nothing: three changes in one handler give one refresh. The flag is
    // cleared before the refresh runs, so a change made during it queues another.
    if (!std::exchange(refreshPending_, true)) {
      QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
      });
    }
  });
}

void FeatureGuideWindow::keyPressEvent(QKeyEvent* event) {
  // Return and the keypad's Enter are different keys to Qt. All other keys go on to the base
  // class.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  for (QPushButton* primary : {continue_, finish_}) {
    // showFooter leaves one of the two unhidden, so at most one is clicked. If that one is
    // disabled the key press does nothing, but it is still consumed here.
    if (!primary->isHidden() && primary->isEnabled()) {
      primary->click();
      return;
    }
  }
}

void FeatureGuideWindow::buildHeader(QVBoxLayout& column) {
  auto* row = new QHBoxLayout();
  row->setSpacing(14);
  symbol_ = new QLabel(this);
  symbol_->setFixedWidth(34);
  symbol_->setAlignment(Qt::AlignCenter);
  row->addWidget(symbol_);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("feature-guide.topic-title"));
  title_->setWordWrap(true);
  QFont titleFont = title_->font();
  // Twice the default size, so 10 points become 20. showHeader takes the symbol's size from this
  // font's height, so the two grow together.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  texts->addWidget(title_);
  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("feature-guide.progress"));
  setFeatureGuideFont(*progress_, FeatureGuideFont::caption);
  makeFeatureGuideSecondary(*progress_);
  texts->addWidget(progress_);
  row->addLayout(texts, 1);
  column.addLayout(row);
}

void FeatureGuideWindow::buildFooter(QVBoxLayout& column) {
  // Each button calls a model method and nothing else. The redraw is not started here but comes
  // through the subscription made in the constructor.
  const auto button = [this](const QString& title, const char* identifier, void (OnboardingViewModel::*action)()) {
    auto* pushButton = new QPushButton(title, this);
    pushButton->setObjectName(QString::fromUtf8(identifier));
    connect(pushButton, &QPushButton::clicked, this, [this, action] { ((*model_).*action)(); });
    return pushButton;
  };
  auto* row = new QHBoxLayout();
  back_ = button(QStringLiteral("Back"), "feature-guide.back", &OnboardingViewModel::goBack);
  row->addWidget(back_);
  row->addStretch(1);
  later_ = button(QStringLiteral("Later"), "feature-guide.later", &OnboardingViewModel::later);
  later_->setToolTip(QStringLiteral("Close this guide for now and show it again the next time Quorrel starts."));
  later_->setAccessibleDescription(QStringLiteral("Closes the guide for now and shows it again on the next launch"));
  never_ = button(QStringLiteral("Never"), "feature-guide.never", &OnboardingViewModel::never);
  never_->setToolTip(QStringLiteral(
      "Stop showing this guide automatically. You can re-enable automatic prompts in Settings > Advanced."));
  never_->setAccessibleDescription(QStringLiteral("Stops Quorrel from showing this guide automatically"));
  // Made without text, because the title depends on the step; showFooter sets it at each refresh,
  // starting with the constructor's.
  continue_ = button(QString(), "feature-guide.continue", &OnboardingViewModel::advance);
  finish_ = button(QStringLiteral("Finish"), "feature-guide.finish", &OnboardingViewModel::finish);
  for (QPushButton* end : {later_, never_, continue_, finish_}) {
    row->addWidget(end);
  }
  // Only the guide's automatic runs may be put off; a run asked for from a menu may not.
  later_->setVisible(model_->allowsAutomaticPromptDismissal);
  never_->setVisible(model_->allowsAutomaticPromptDismissal);
  column.addLayout(row);
}

void FeatureGuideWindow::refresh() {
  // An ended run stays as it was drawn until the owner closes the window: the initial setup's
  // last topic does not turn into a completion page.
  if (model_->hasFinished() && shownStep_) {
    // shownStep_ is empty until the first page is built, so a window opened on a run that has
    // already ended still gets drawn once.
    return;
  }
  const OnboardingStep step = model_->step();
  showHeader();
  // An empty optional compares unequal to any step, so the first refresh always builds a page.
  if (step != shownStep_) {
    showPage(step);
  } else if (page_ != nullptr) {
    page_->refresh();
  }
  showFooter();
}

void FeatureGuideWindow::showHeader() {
  const StepHeading heading = stepHeading(model_->step());
  const int side = title_->fontMetrics().height();
  symbol_->setPixmap(featureGuideSymbolPixmap(heading.symbolName, side, featureGuideAccent(*this)));
  title_->setText(featureGuideString(heading.title));
  progress_->setText(featureGuideString(model_->progressLabel()));
}

void FeatureGuideWindow::showPage(const OnboardingStep& step) {
  shownStep_ = step;
  if (pageHolder_ != nullptr) {
    // Out of the window at once; deleted once the event that changed the step returned.
    pageHolder_->hide();
    pageSlot_->removeWidget(pageHolder_);
    pageHolder_->deleteLater();
  }
  switch (step.kind) {
    case OnboardingStep::Kind::filesystemAccess:
      // Made without a parent, because the scroll area adopts it in scrolling(). Pages that are
      // their own holder get the window as parent instead.
      page_ = new FeatureGuideAccessPage(model_, openReadOnlyHelp_);
      pageHolder_ = scrolling(page_, QStringLiteral("feature-guide.filesystem-access"), this);
      break;
    case OnboardingStep::Kind::topic:
      if (step.topic == FeatureGuideTopic::volumeSelection) {
        page_ = new FeatureGuideVolumePage(model_, this);
        pageHolder_ = page_;
      } else {
        page_ = new FeatureGuideTopicPage(*model_, *step.topic);
        pageHolder_ = scrolling(page_, QStringLiteral("feature-guide.topic-scroll"), this);
      }
      break;
    case OnboardingStep::Kind::done:
      page_ = new FeatureGuideCompletionPage(model_, this);
      pageHolder_ = page_;
      break;
  }
  pageSlot_->addWidget(pageHolder_);
  // Comes after the page has joined the window, because the search uses the window's focus widget
  // and walks the focus chain from the page.
  focusFirstChoice();
}

// The footer is made before any page, so the window's first focus would be Later or Continue,
// past the page's choices. A new page's first choice takes the focus unless a footer button has it
// (Return on Continue keeps paging); a page without choices gives it to its scroll view.
void FeatureGuideWindow::focusFirstChoice() {
  for (const QPushButton* button : {back_, later_, never_, continue_, finish_}) {
    if (focusWidget() == button) {
      return;
    }
  }
  // The focus chain is a ring, so the walk needs both ends: it stops on coming back to the page or
  // at the first widget outside it.
  for (QWidget* next = page_->nextInFocusChain(); next != page_ && page_->isAncestorOf(next);
       next = next->nextInFocusChain()) {
    // The policy is a set of bits: StrongFocus (11) & TabFocus (1) gives 1 and qualifies, while
    // ClickFocus (2) gives 0 and is passed over, as are disabled buttons.
    if (qobject_cast<QAbstractButton*>(next) != nullptr && (next->focusPolicy() & Qt::TabFocus) != 0 &&
        next->isEnabled()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  if ((pageHolder_->focusPolicy() & Qt::TabFocus) != 0) {
    pageHolder_->setFocus(Qt::TabFocusReason);
  }
}

void FeatureGuideWindow::showFooter() {
  back_->setEnabled(model_->canGoBack());
  const bool complete = model_->isComplete();
  continue_->setText(featureGuideString(model_->primaryButtonTitle()));
  continue_->setEnabled(model_->canAdvance());
  // Continue and Finish swap places on the same flag, so exactly one is shown; keyPressEvent
  // relies on this to find the primary button.
  continue_->setVisible(!complete);
  finish_->setVisible(complete);
  // Whichever ends the step answers Return.
  continue_->setDefault(!complete);
  finish_->setDefault(complete);
}

}  // namespace quorrel
