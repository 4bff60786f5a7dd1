/*
 * Builds a topic page in one pass: the summary first, then either the access explanation or the
 * topic's ticked points, and a stretch that keeps them at the top. The model is read during
 * construction and not kept, so a page already built does not follow later model changes.
 */
#include "Quorrel/guide/ui/FeatureGuideTopicPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"

namespace quorrel {
namespace {

void addTopicPoints(QVBoxLayout& column, const std::vector<std::string>& points, QWidget* parent) {
  const int side = parent->fontMetrics().height();
  for (const std::string& point : points) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    QLabel* tick = featureGuideSymbol("checkmark.circle.fill", side, QColor(0x34, 0xA8, 0x53), parent);
    tick->setContentsMargins(0, 2, 0, 0);
    // The top margin of 2 lies inside the fixed height, so the height grows by the same 2: a font
    // height of 16 gives an 18 high label with 16 left.
    tick->setFixedHeight(side + 2);
    row->addWidget(tick, 0, Qt::AlignTop);
    row->addWidget(featureGuideLabel(point, FeatureGuideFont::body, parent), 1);
    column.addLayout(row);
  }
}

}  // namespace

FeatureGuideTopicPage::FeatureGuideTopicPage(const OnboardingViewModel& model, FeatureGuideTopic topic,
                                             QWidget* parent)
    : FeatureGuidePage(parent) {
  setObjectName(QStringLiteral("feature-guide.topic"));
  auto* column = new QVBoxLayout(this);
  const bool scanAccess = topic == FeatureGuideTopic::scanAccess;
  column->setContentsMargins(0, scanAccess ? 0 : 4, 0, scanAccess ? 0 : 4);
  column->setSpacing(scanAccess ? 16 : 18);
  column->addWidget(
      featureGuideLabel(featureGuideTopicText(topic).summary, FeatureGuideFont::title, this, scanAccess ? 0 : 3));
  if (scanAccess) {
    column->addWidget(featureGuideLabel(model.accessGuidance.explanation, FeatureGuideFont::body, this, 4));
  } else {
    addTopicPoints(*column, model.topicPoints(topic), this);
  }
  column->addStretch(1);
}

}  // namespace quorrel
