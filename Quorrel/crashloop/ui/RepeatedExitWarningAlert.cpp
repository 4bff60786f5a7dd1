#include "Quorrel/crashloop/ui/RepeatedExitWarningAlert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

namespace quorrel {
namespace {

QString repeatedExitText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QMessageBox* makeRepeatedExitWarning(const ScanCrashLoopWarningModel& model, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("repeated-exit-warning");
  box->setWindowTitle(QStringLiteral("Quorrel"));
  box->setIcon(QMessageBox::Warning);
  box->setText(repeatedExitText(ScanCrashLoopWarningModel::kTitle));
  box->setInformativeText(repeatedExitText(model.informativeText));
  QPushButton* first = nullptr;
  for (std::string_view title : ScanCrashLoopWarningModel::kButtonTitles) {
    QPushButton* button = box->addButton(repeatedExitText(title), QMessageBox::ActionRole);
    first = first != nullptr ? first : button;
  }
  box->setDefaultButton(first);
  box->setEscapeButton(first);
  return box;
}

void RepeatedExitWarningAlertPresenter::presentRepeatedExitWarning(const ScanCrashLoopBlock& block,
                                                                    DecisionReply reply) {
  if (!ScanCrashLoopWarningModel::showsAlert(runningUnderTestHarness_)) {
    reply(ScanCrashLoopWarningDecision::keepPaused);
    return;
  }
  QMessageBox* box = makeRepeatedExitWarning(ScanCrashLoopWarningModel::forBlock(block));
  // Qt copies the slot; the reply is move-only, so the slot shares it.
  auto shared = std::make_shared<DecisionReply>(std::move(reply));
  QObject::connect(box, &QMessageBox::finished, box, [box, shared] {
    std::optional<std::size_t> index;
    const QList<QAbstractButton*> buttons = box->buttons();
    if (const qsizetype found = buttons.indexOf(box->clickedButton()); found >= 0) {
      index = static_cast<std::size_t>(found);
    }
    if (*shared) {
      std::exchange(*shared, nullptr)(ScanCrashLoopWarningModel::decision(index));
    }
  });
  // Modal to the whole app, as a scan start waits on it, but shown without a nested event loop
  // (open() would make it modal to a parent it does not have).
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
}

}  // namespace quorrel
