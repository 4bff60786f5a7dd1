/*
 * Keeps the hide switch and its note in step with the model. A toggle by the user is written to
 * the model, then refresh() reads the value back and sets the box and the matching note. The
 * constructor calls refresh() last, since it needs both hide_ and note_.
 */
#include "Quorrel/guide/ui/FeatureGuideCompletionPage.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"

namespace quorrel {

FeatureGuideCompletionPage::FeatureGuideCompletionPage(std::shared_ptr<OnboardingViewModel> model, QWidget* parent)
    : FeatureGuidePage(parent), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(20);
  column->addWidget(
      featureGuideLabel("Thank you for exploring Quorrel's Feature Guide.", FeatureGuideFont::title, this));
  hide_ = new QCheckBox(QStringLiteral("Hide Feature Guide from the tray menu until new features are available"), this);
  hide_->setObjectName(QStringLiteral("feature-guide.hide-until-new-features"));
  connect(hide_, &QCheckBox::toggled, this, [this](bool on) {
    model_->hideUntilNewFeatures = on;
    refresh();
  });
  column->addWidget(hide_);
  note_ = featureGuideLabel("", FeatureGuideFont::callout, this);
  note_->setObjectName(QStringLiteral("feature-guide.hide-note"));
  makeFeatureGuideSecondary(*note_);
  column->addWidget(note_);
  QLabel* closing = featureGuideLabel(
      "You can always open Feature Guide from the Quorrel application menu or change this preference in Settings "
      "\u2192 Advanced.",
      FeatureGuideFont::callout, this);
  makeFeatureGuideSecondary(*closing);
  column->addWidget(closing);
  column->addStretch(1);
  refresh();
}

void FeatureGuideCompletionPage::refresh() {
  // Without the blocker, setting the box from the model would emit toggled, and the handler would
  // write the value back and enter refresh() again. The block ends with this scope, so later
  // clicks reach the handler as usual.
  const QSignalBlocker quiet(hide_);
  hide_->setChecked(*model_->hideUntilNewFeatures);
  note_->setText(*model_->hideUntilNewFeatures
                     ? QStringLiteral("It will reappear as What's New whenever Quorrel has a topic or revision you "
                                      "haven't seen.")
                     : QStringLiteral("Feature Guide will remain available in the Quorrel tray menu."));
}

}  // namespace quorrel
