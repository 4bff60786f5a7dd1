/*
 * Lays out a framed row: a column of heading, two body texts and a flat help link, with a dismiss
 * button at the top of the trailing edge. The constructor builds every widget once and fills in
 * the fixed texts, while the two body labels stay blank until setVisualization is called. Both
 * buttons only run the callbacks handed to the constructor, so hiding or removing the panel is
 * left to its owner.
 */
#include "Quorrel/viewer/content/ui/FirstScanLessonView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// Passes the length explicitly because a string_view need not end in a null byte.
QString lessonText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// PlainText stops Qt from guessing at markup, so a text holding "<" or "&" shows as written.
QLabel* lessonLabel(QWidget* parent, const QFont& font) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  return label;
}

}  // namespace

FirstScanLessonView::FirstScanLessonView(std::function<void()> onDismiss, std::function<void()> onMoreHelp,
                                         QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("viewer.first-scan-lesson"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);

  QFont caption = font();
  // One point below the panel's font but never under 7: 10 gives 9, and 7.5 gives 7. A font sized
  // in pixels reports -1 and so also ends at 7.
  caption.setPointSizeF(std::max(7.0, caption.pointSizeF() - 1));
  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  QFont subheadline = font();
  subheadline.setWeight(QFont::DemiBold);
  auto* heading = lessonLabel(this, subheadline);
  heading->setText(lessonText(FirstScanLesson::heading));
  heading->setAccessibleName(heading->text());
  column->addWidget(heading);
  explanation_ = lessonLabel(this, caption);
  column->addWidget(explanation_);
  navigation_ = lessonLabel(this, caption);
  column->addWidget(navigation_);
  auto* moreHelp = new QToolButton(this);
  moreHelp->setObjectName(QStringLiteral("viewer.first-scan-lesson.more-help"));
  moreHelp->setAutoRaise(true);
  moreHelp->setCursor(Qt::PointingHandCursor);
  moreHelp->setText(lessonText(FirstScanLesson::moreHelpTitle));
  moreHelp->setToolTip(lessonText(FirstScanLesson::moreHelpHelp));
  moreHelp->setFont(caption);
  QPalette link = moreHelp->palette();
  // A button draws its text with the ButtonText role, so the palette's link colour is copied into
  // that role to make it look like a link.
  link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
  moreHelp->setPalette(link);
  connect(moreHelp, &QToolButton::clicked, this, [onMoreHelp = std::move(onMoreHelp)] {
    // Calling an empty std::function throws, so a missing callback turns the click into a no-op.
    if (onMoreHelp) {
      onMoreHelp();
    }
  });
  column->addWidget(moreHelp, 0, Qt::AlignLeft);
  row->addLayout(column, 1);

  dismiss_ = new QToolButton(this);
  dismiss_->setObjectName(QStringLiteral("viewer.first-scan-lesson.dismiss"));
  dismiss_->setAutoRaise(true);
  dismiss_->setIcon(SymbolIcons::icon("xmark"));
  dismiss_->setIconSize(QSize(12, 12));
  dismiss_->setToolTip(lessonText(FirstScanLesson::dismissHelp));
  dismiss_->setAccessibleName(lessonText(FirstScanLesson::dismissAccessibilityLabel));
  connect(dismiss_, &QToolButton::clicked, this, [onDismiss = std::move(onDismiss)] {
    if (onDismiss) {
      onDismiss();
    }
  });
  row->addWidget(dismiss_, 0, Qt::AlignTop);
}

// Replaces both texts together so they describe the same kind; the colour mode affects only the
// explanation.
void FirstScanLessonView::setVisualization(VisualizationKind kind, SemanticColorMode colorMode) {
  explanation_->setText(QString::fromStdString(FirstScanLesson::explanation(kind, colorMode)));
  navigation_->setText(lessonText(FirstScanLesson::navigation(kind)));
}

}  // namespace quorrel
