/*
 * Offers two drop-down lists, one for the refresh interval and one for the history length, both
 * filled from the model's fixed choices. The stored values are read once, at construction, to
 * select the matching rows. After that data flows one way: a pick goes to the model by its row
 * number, and later changes to the stored values are not followed here.
 */
#include "Quorrel/settings/ui/ChangeLogTabView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {
namespace {

// A choice for a stored value between the choices stays unselected, its popup showing none.
void selectChangeLogChoice(QComboBox& box, std::optional<std::size_t> choice) {
  // Choice 0 selects the first row; no choice gives -1, which Qt shows as an empty box.
  box.setCurrentIndex(choice ? static_cast<int>(*choice) : -1);
}

}  // namespace

ChangeLogTabView::ChangeLogTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<ChangeLogTabModel>(std::move(defaults))) {
  setObjectName(QStringLiteral("settings.changeLog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(makeSettingsHeading("Change Log", this));
  column->addWidget(
      makeSettingsCaption("Controls how often the Files Changed window refreshes and how many entries it keeps.", this));

  auto* group = new QGroupBox(QStringLiteral("Files Changed"), this);
  auto* form = new QFormLayout(group);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  refresh_ = new QComboBox(group);
  refresh_->setObjectName(QStringLiteral("settings.changeLog.refresh"));
  // Rows are added in the array's order with nothing before or between them, so a row number is
  // also the index chooseInterval() takes. An extra row would shift every later pick.
  for (const double seconds : ChangeLogTabModel::intervals) {
    refresh_->addItem(QString::fromStdString(ChangeLogTabModel::intervalTitle(seconds)));
  }
  history_ = new QComboBox(group);
  history_->setObjectName(QStringLiteral("settings.changeLog.history"));
  for (const std::int64_t entries : ChangeLogTabModel::sizes) {
    history_->addItem(QString::fromStdString(ChangeLogTabModel::sizeTitle(entries)));
  }
  selectChangeLogChoice(*refresh_, model_->intervalChoice());
  selectChangeLogChoice(*history_, model_->sizeChoice());
  form->addRow(QStringLiteral("Refresh"), refresh_);
  form->addRow(QStringLiteral("History"), history_);
  column->addWidget(group);
  column->addStretch(1);

  // Only the user's picks write; setting the shown choice above does not.
  QObject::connect(refresh_, &QComboBox::activated, this,
                   [this](int index) { model_->chooseInterval(static_cast<std::size_t>(index)); });
  // activated carries a row the user picked, so the index is not negative and the cast keeps its
  // value.
  QObject::connect(history_, &QComboBox::activated, this,
                   [this](int index) { model_->chooseSize(static_cast<std::size_t>(index)); });
}

ChangeLogTabView::~ChangeLogTabView() = default;

}  // namespace quorrel
