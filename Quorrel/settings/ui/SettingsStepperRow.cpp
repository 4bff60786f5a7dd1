/*
 * Lays out a title, a value text and two step buttons, and reports each click as a direction, -1
 * or 1. A click changes nothing in the row itself: the owner's callback does the work, and
 * display() sets the text and which steps are still possible.
 */
#include "Quorrel/settings/ui/SettingsStepperRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {
namespace {

QToolButton* makeStepButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAccessibleName(name);
  // Holding the button down keeps sending clicked, so each repeat is one more step until display()
  // disables the button.
  button->setAutoRepeat(true);
  button->setFixedWidth(button->sizeHint().height());
  return button;
}

}  // namespace

SettingsStepperRow::SettingsStepperRow(std::string_view title, std::function<void(int)> step, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new QLabel(settingsText(title), this), 1);
  value_ = makeSettingsCaption("", this);
  value_->setWordWrap(false);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value_);
  down_ = makeStepButton(QStringLiteral("\u2212"), QStringLiteral("Decrement"), this);
  up_ = makeStepButton(QStringLiteral("+"), QStringLiteral("Increment"), this);
  row->addWidget(down_);
  row->addWidget(up_);
  // Copies `step`, so it has to come before the next line moves it away; swapped, Decrement would
  // call an empty function.
  QObject::connect(down_, &QToolButton::clicked, this, [step] { step(-1); });
  QObject::connect(up_, &QToolButton::clicked, this, [step = std::move(step)] { step(1); });
}

void SettingsStepperRow::display(std::string_view valueText, bool canStepDown, bool canStepUp) {
  value_->setText(settingsText(valueText));
  down_->setEnabled(canStepDown);
  up_->setEnabled(canStepUp);
}

QString SettingsStepperRow::valueText() const { return value_->text(); }

}  // namespace quorrel
