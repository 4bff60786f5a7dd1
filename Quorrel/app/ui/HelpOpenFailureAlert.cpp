/*
 * Turns help pages that fail to open into alerts: the callback given to HelpRouter posts each
 * failure to the main queue, where a message box that deletes itself is opened without blocking.
 */
#include "Quorrel/app/ui/HelpOpenFailureAlert.h"

#include <QFile>
#include <QMessageBox>

#include "Quorrel/app/HelpRouter.h"

namespace quorrel {
namespace {

void showAlert(const HelpOpenFailure& failure) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorrel"),
                              QStringLiteral("The help page could not be opened."), QMessageBox::Ok);
  box->setObjectName(QStringLiteral("help.open-failure"));
  QString detail = QString::fromStdString(failure.reason);
  if (!failure.pagePath.empty()) {
    detail += QStringLiteral("\n\nYou can open it in a web browser from:\n") + QFile::decodeName(failure.pagePath.c_str());
  }
  box->setInformativeText(detail);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace

void showHelpOpenFailuresInAlerts(Executor& mainQueue) {
  // The queue is captured by reference, so it must outlive the installed callback.
  HelpRouter::setFailurePresenter([&mainQueue](HelpOpenFailure failure) {
    mainQueue.post([failure = std::move(failure)] { showAlert(failure); });
  });
}

}  // namespace quorrel
