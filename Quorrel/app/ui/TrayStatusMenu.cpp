/*
 * Joins the tray item to the coordinator's status menu, and holds the dialogs and the icon that go
 * with them. Opening, closing and choosing in the item are passed to the status menu controller,
 * which gets menu_ as its source and its commands and item_ as its port. In the other direction, a
 * change of scan sources or handles tells the controller that its source changed. The dialogs open
 * without blocking the caller; the performance report is written through a broker first and its
 * alert follows on the main queue.
 */
#include "Quorrel/app/ui/TrayStatusMenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/tray/PerformanceReport.h"
#include "Quorrel/tray/ui/NotchDesktopNotifier.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {
namespace {

// Where the built-in artwork could not be drawn and no icon theme carries ours: a plain drawn
// mark, so the tray always has something to show.
QIcon drawnAppIcon() {
  // On the 64 pixel canvas the tile keeps a margin of 2. The blocks span 14 to 50 both ways: the
  // left one ends at 36 and the right column starts at 38, where heights of 20 and 14 with a gap
  // of 2 match the left block's 36.
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1b, 0x23, 0x3a));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.setBrush(QColor(0x6f, 0x9b, 0xe8));
  painter.drawRect(QRectF(14, 14, 22, 36));
  painter.setBrush(QColor(0xe8, 0xb4, 0x5f));
  painter.drawRect(QRectF(38, 14, 12, 20));
  painter.setBrush(QColor(0x7f, 0xc8, 0x9b));
  painter.drawRect(QRectF(38, 36, 12, 14));
  return QIcon(pixmap);
}

// A report is a few kilobytes: a logs folder that takes longer is one the user must hear about.
constexpr double kPerformanceReportDeadlineSeconds = 10;

void presentPerformanceReportAlert(const std::string& message, const std::string& informativeText,
                                   bool underTestHarness) {
  // The box has no parent and deletes itself on close. open() returns at once, so nothing may rely
  // on the alert having been read when this function returns.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quorrel"), QString::fromStdString(message),
                              QMessageBox::Ok);
  box->setInformativeText(QString::fromStdString(informativeText));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  if (!underTestHarness) {
    box->raise();
    box->activateWindow();
  }
}

}  // namespace

TrayStatusMenu::TrayStatusMenu(StatusMenuActions actions, std::shared_ptr<AppCoordinator> coordinator,
                               CoordinatorStatusMenu::AppHooks hooks, Executor& mainQueue,
                               std::function<FeatureGuideMenuPresentation()> featureGuidePresentation)
    : actions_(std::move(actions)),
      coordinator_(coordinator),
      menu_(coordinator, [&] {
        // Reads actions_, not the moved-from parameter, which works because actions_ is declared
        // before menu_ and so is already initialized. The quit action replaces whatever quit hook
        // the caller passed.
        hooks.quit = actions_.quit;
        return std::move(hooks);
      }()),
      item_({
          .willOpen = [this] { controller_->menuWillOpen(); },
          .didClose = [this] { controller_->menuDidClose(); },
          .chosen = [this](StatusMenuAction action,
                           const MenuRepresentedObject& object) { controller_->perform(action, object); },
      }) {
  item_.setIcon(StatusItemController::statusItemIcon(BundleInfo::main().resourceDirectory(), appIcon()));
  // The item's callbacks above capture only `this` and look up controller_ when they run, so the
  // controller has to be in place before the menu can first open.
  controller_ = StatusMenuController::make({
      .source = menu_,
      .commands = menu_,
      .port = item_,
      .defaults = *PreferenceSession::defaults(),
      .center = NotificationCenter::defaultCenter(),
      .mainQueue = mainQueue,
      .featureGuidePresentation = std::move(featureGuidePresentation),
      .updateSnapshot = &coordinator_->softwareUpdates().snapshot,
  });
  controller_->onStatusMenuInteractionEnded = [this](bool sentAction) {
    if (actions_.menuInteractionEnded) {
      actions_.menuInteractionEnded(sentAction);
    }
  };
  // Holds the controller weakly, so the subscriptions do not keep it alive and a change signalled
  // after it is gone does nothing.
  const auto changed = [weak = std::weak_ptr(controller_)] {
    if (const auto controller = weak.lock()) {
      controller->sourceChanged();
    }
  };
  sourcesChanged_ = coordinator_->scanSourcesChanged().subscribe(changed);
  handlesChanged_ = coordinator_->handlesChanged().subscribe(changed);
  // Once the tray has placed the item: a warning when the main screen's notch hides it. The menu
  // lives as long as the item.
  mainQueue.post([menu = QPointer<QMenu>(&item_.menu()), &item = item_] {
    if (menu) {
      NotchDetector(PreferenceSession::defaults(), std::make_shared<NotchDesktopNotifier>())
          .warnIfStatusItemObscured(mainScreenNotchGeometry(), item.frame());
    }
  });
}

void TrayStatusMenu::setVisible(bool visible) { item_.setVisible(visible); }

void TrayStatusMenu::requestUpdateCheck() { controller_->requestUpdateCheck(); }

void askToForgetScan(const std::string& message, std::function<void(bool)> answered) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorrel"), QStringLiteral("Forget this scan?"),
                              QMessageBox::NoButton);
  box->setInformativeText(QString::fromStdString(message));
  QPushButton* forget = box->addButton(QStringLiteral("Forget Scan"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Cancel);
  // Return therefore means Forget Scan, although the box is a warning.
  box->setDefaultButton(forget);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The answer comes once, when the box finishes, and is true only if the forget button was
  // clicked; Cancel or Escape gives false. The callback is called unchecked, so it must not be
  // empty.
  QObject::connect(box, &QMessageBox::finished, [box, forget, answered = std::move(answered)] {
    answered(box->clickedButton() == forget);
  });
  box->open();
}

void savePerformanceReportAndTell(const std::optional<std::string>& folder, Executor& mainQueue,
                                  bool underTestHarness) {
  // With no folder there is nothing to write, so the alert opens directly and no broker is made.
  if (!folder) {
    presentPerformanceReportAlert("Could not create log directory", "No folder for logs was found.", underTestHarness);
    return;
  }
  // Held by its answer, which the broker posts by the deadline at the latest.
  const auto broker =
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(kPerformanceReportDeadlineSeconds), Clock::system());
  // The work and its answer both run after this function may have returned, so each holds its own
  // copy of the folder. The time is taken here, when the report is asked for, and not when the
  // write gets its turn.
  broker->performThen(
      {},
      [folder = *folder, now = currentTimestamp()](const ScanIOControl&) {
        return savePerformanceReport(folder, performanceReportSpanSource(), now);
      },
      mainQueue,
      [broker, folder = *folder, underTestHarness](ScanIOResult<PerformanceReportOutcome> answer) {
        // An answer without a value is turned into an outcome too, so the user gets an alert
        // either way. For a folder "/logs" its text is "/logs" with the time-out sentence on the
        // next line.
        const PerformanceReportOutcome outcome =
            answer.hasValue() ? std::move(answer).value()
                              : PerformanceReportOutcome{"Could not write performance report",
                                                         folder + "\nThe logs folder did not answer in time."};
        presentPerformanceReportAlert(outcome.message, outcome.informativeText, underTestHarness);
      });
}

QIcon appIcon() {
  const QIcon applicationIcon = QApplication::windowIcon();
  // The application icon wins, then the theme's, then the drawn mark. The mark is an ordinary
  // argument, so it is painted whenever the application icon is null, even if the theme has an
  // icon.
  return applicationIcon.isNull() ? QIcon::fromTheme(QStringLiteral("ca.norrick.Quorrel"), drawnAppIcon())
                                  : applicationIcon;
}

}  // namespace quorrel
