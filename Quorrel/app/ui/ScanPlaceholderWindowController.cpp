/*
 * Shows a window for a root that has no scan to display, with its name, its status and a Start
 * Scan button, and can give that window away or take over another. The content is built by the
 * first showWindow(), not by the constructor. The date of the last scan is looked up separately
 * and may arrive before or after the content, so it is stored and then shown from either side.
 * Once the window has closed, showing, detaching and saving the frame do nothing, and a window
 * offered for adoption is deleted.
 */
#include "Quorrel/app/ui/ScanPlaceholderWindowController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRectF>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "Quorrel/viewer/window/ScanPlaceholderLastScannedLookup.h"
#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/app/ui/VolumeIconView.h"
#include "Quorrel/viewer/content/ui/HostedQtWindow.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/window/ui/ViewerWindowFrame.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/text/LocalizedDateTime.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

constexpr int kPlaceholderContentWidth = 1360;
constexpr int kPlaceholderContentHeight = 840;
constexpr int kPlaceholderMinimumWidth = 1100;
constexpr int kPlaceholderMinimumHeight = 660;

QString placeholderTitle(const std::string& rootPath) {
  return QStringLiteral("Quorrel \u2014 ") + QString::fromStdString(displayedName(rootPath));
}

// The content, on which Return (passed on by whatever has the focus) presses Start Scan.
class PlaceholderContent final : public QWidget {
 public:
  PlaceholderContent(std::function<void()> onReturn, QWidget* parent)
      : QWidget(parent), onReturn_(std::move(onReturn)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // A copy: the viewer that Start Scan opens takes the window and deletes this content.
      const std::function<void()> startScan = onReturn_;
      startScan();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> onReturn_;
};

// The opacity sets how strongly the text stands out, from 1.0 for the name to 0.4 for the date
// line. The scale multiplies the default point size, so 10 points at 0.92 become 9.2. Plain text
// keeps markup in a volume's name from being rendered.
QLabel* placeholderLine(const QString& text, float opacity, double scale, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, ViewerWindowColors::foreground(colors, opacity));
  label->setPalette(colors);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  return label;
}

}  // namespace

// A forgotten scan gets its sentence whatever the root is. Otherwise a directory gives "This
// folder hasn't been scanned yet." and other root kinds say "volume".
std::string ScanPlaceholderWindowController::statusText(const VolumeInfo& volume, Kind kind) {
  if (kind == Kind::forgotten) {
    return "Scan data was forgotten to free memory.";
  }
  // "This folder scan hasn't been scanned yet" reads as a slip: the folder is what was not scanned.
  return std::string("This ") + (volume.rootKind == ScanRootKind::directory ? "folder" : "volume") +
         " hasn't been scanned yet.";
}

ScanPlaceholderWindowController::ScanPlaceholderWindowController(Services services, VolumeInfo volume, Kind kind,
                                                                 std::optional<LastScannedLookup> lookup)
    : services_(std::move(services)), volume_(std::move(volume)), kind_(kind), rootPath_(volume_.rootURL) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setObjectName(QStringLiteral("scan-placeholder.window"));
  window_->setWindowTitle(placeholderTitle(rootPath_));
  window_->setMinimumSize(kPlaceholderMinimumWidth, kPlaceholderMinimumHeight);
  // The default size goes in first, so that the frame step after it has the last word.
  window_->resize(kPlaceholderContentWidth, kPlaceholderContentHeight);
  if (services_.frames) {
    applyViewerWindowFrame(*window_, rootPath_, *services_.frames);
  }
  window_->installEventFilter(this);
  // The lookup needs a reader; without one the date line stays hidden.
  if (lookup && lookup->reader) {
    // The result may come after this controller is gone. The callback therefore holds a pointer
    // that turns null on destruction, and does nothing then.
    QPointer<ScanPlaceholderWindowController> self(this);
    ScanPlaceholderLastScannedLookup::start(rootPath_, *lookup->reader, std::move(lookup->store), services_.mainQueue,
                                            lookup_.get_token(), [self](std::optional<Timestamp> date) {
                                              if (ScanPlaceholderWindowController* alive = self.data()) {
                                                alive->lastScannedDate_ = date;
                                                alive->showLastScanned();
                                              }
                                            });
  }
}

ScanPlaceholderWindowController::~ScanPlaceholderWindowController() {
  // Lets a running lookup end early; a result that still arrives is dropped by the callback's own
  // check.
  lookup_.request_stop();
  if (window_) {
    window_->removeEventFilter(this);
    delete window_.data();
  }
}

// Fills the window with the rail, if there is one, and the centred column of icon, texts and
// button. showWindow() calls it when content_ is null, which is so at first and again after a
// window is adopted.
void ScanPlaceholderWindowController::installContent() {
  QPointer<ScanPlaceholderWindowController> self(this);
  // Shared by the Return key and the button. It checks that the controller still lives, as the
  // content may outlast it in a window that has changed hands.
  const auto startScanIfAlive = [self] {
    if (ScanPlaceholderWindowController* alive = self.data()) {
      alive->startScan();
    }
  };
  content_ = new PlaceholderContent(startScanIfAlive, window_);
  content_->setObjectName(QStringLiteral("scan-placeholder.content"));
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (services_.makeRail) {
    // The rail is optional twice over: the maker may be unset or may return null. Either way the
    // main area takes the full width.
    if (QWidget* rail = services_.makeRail(rootPath_, content_)) {
      row->addWidget(rail);
    }
  }
  auto* main = new QWidget(content_);
  main->setAutoFillBackground(true);
  main->setBackgroundRole(QPalette::Base);
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(18);
  // This stretch and its twin below the button share the spare height equally, which centres the
  // column.
  column->addStretch(1);
  auto* icon = new VolumeIconView(VolumeIconStore::icon(volume_, *services_.settings), 40, main);
  icon->setObjectName(QStringLiteral("scan-placeholder.icon"));
  column->addWidget(icon, 0, Qt::AlignHCenter);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(8);
  auto* name = placeholderLine(QString::fromStdString(displayedName(volume_.name)), 1.0F, 1.35, main);
  name->setObjectName(QStringLiteral("scan-placeholder.name"));
  QFont bold = name->font();
  bold.setWeight(QFont::DemiBold);
  name->setFont(bold);
  name->setWordWrap(true);
  // Room for two lines and a little over: a line spacing of 20 gives 42. A longer name is cut off
  // there and does not push the button down.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
  name->setMaximumWidth(600);
  texts->addWidget(name, 0, Qt::AlignHCenter);
  auto* status = placeholderLine(QString::fromStdString(statusText(volume_, kind_)), 0.55F, 1.0, main);
  status->setObjectName(QStringLiteral("scan-placeholder.status"));
  texts->addWidget(status, 0, Qt::AlignHCenter);
  lastScannedLine_ = placeholderLine({}, 0.4F, 0.92, main);
  lastScannedLine_->setObjectName(QStringLiteral("scan-placeholder.last-scanned"));
  texts->addWidget(lastScannedLine_, 0, Qt::AlignHCenter);
  column->addLayout(texts);

  auto* startScan = new QPushButton(QStringLiteral("Start Scan"), main);
  startScan->setObjectName(QStringLiteral("scan-placeholder.start-scan"));
  startScan->setDefault(true);
  startScan->setAccessibleName(QStringLiteral("Start scan for ") + QString::fromStdString(displayedName(volume_.name)));
  connect(startScan, &QPushButton::clicked, this, startScanIfAlive);
  column->addWidget(startScan, 0, Qt::AlignHCenter);
  column->addStretch(1);
  row->addWidget(main, 1);

  // A widget takes just one layout, so the window must have none at this point; detachWindow()
  // deletes the old one before it gives a window away.
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  if (services_.makeMenuBar) {
    layout->setMenuBar(services_.makeMenuBar(*window_));
  }
  layout->addWidget(content_);
  // Hides the date line, or fills it in if the lookup has already reported.
  showLastScanned();
}

void ScanPlaceholderWindowController::showLastScanned() {
  // The line does not exist before the content is built or after the window is given away. A date
  // that arrives early waits in lastScannedDate_ for installContent().
  if (lastScannedLine_ == nullptr) {
    return;
  }
  lastScannedLine_->setVisible(lastScannedDate_.has_value());
  if (lastScannedDate_) {
    lastScannedLine_->setText(QStringLiteral("Last scanned ") +
                              QString::fromStdString(localizedAbbreviatedDateTime(*lastScannedDate_)));
  }
}

void ScanPlaceholderWindowController::startScan() {
  if (onStartScan) {
    onStartScan();
  }
}

void ScanPlaceholderWindowController::showWindow() {
  if (closed_ || !window_) {
    return;
  }
  // The content is built even if the harness check below then keeps the window hidden, so tests
  // can inspect it.
  if (!content_) {
    installContent();
  }
  // A forgotten scan's window is already on screen (it was the viewer's): it stays shown.
  if (services_.underTestHarness && kind_ == Kind::unscanned) {
    return;
  }
  window_->show();
  if (!services_.underTestHarness) {
    window_->raise();
  }
}

void ScanPlaceholderWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

// Goes through showWindow() so that the content exists, then checks again, since that call returns
// quietly for a closed or missing window. The window is restored from its minimized state before
// it is activated.
void ScanPlaceholderWindowController::bringToFront() {
  showWindow();
  if (!window_ || closed_) {
    return;
  }
  unminimize(*window_);
  if (!services_.underTestHarness) {
    window_->activateWindow();
  }
}

std::optional<DetachedHostedWindow> ScanPlaceholderWindowController::detachWindow() {
  if (!window_ || closed_) {
    return std::nullopt;
  }
  // Must come before window_ is cleared, as saveFrame() does nothing without a window.
  saveFrame();
  lookup_.request_stop();
  QWidget& window = *window_;
  // From here on the window's moves and its closing are the next owner's business. The close
  // callback is dropped too: handing the window over does not count as closing it.
  window.removeEventFilter(this);
  window_ = nullptr;
  onWindowWillClose_ = nullptr;
  // The next controller lays out its own content, and its own menu, in the window.
  delete content_.data();
  // A plain pointer to a label that died with the content, so it has to be cleared by hand.
  lastScannedLine_ = nullptr;
  if (QLayout* layout = window.layout()) {
    // The menu bar is a widget of the window and would survive its layout, so it is deleted first,
    // while the layout can still name it.
    delete layout->menuBar();
    delete layout;
  }
  return HostedQtWindow::detach(window);
}

// Replaces this controller's window with one detached elsewhere and moves it to the frame that
// came with it. The content is not built here; the next showWindow() does that.
void ScanPlaceholderWindowController::adoptWindow(DetachedHostedWindow detached) {
  QWidget* adopted = HostedQtWindow::take(detached);
  // The window has already been taken out of the detached value, so a closed controller has to
  // delete it or it would leak. Deleting null is harmless.
  if (adopted == nullptr || closed_) {
    delete adopted;
    return;
  }
  if (window_) {
    // The filter comes off before the controller's own window is deleted, so that its end is not
    // handled as a close by the user.
    window_->removeEventFilter(this);
    delete window_.data();
  }
  // A null content_ is what makes showWindow() build the content again, this time in the adopted
  // window.
  content_ = nullptr;
  lastScannedLine_ = nullptr;
  window_ = adopted;
  // The minimum stays the window's: it may have been lowered for a small screen.
  window_->setWindowTitle(placeholderTitle(rootPath_));
  const WindowRect& frame = detached.frame;
  // The frame's numbers are rounded to whole units: an x of 100.4 becomes 100.
  window_->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
  // Installed after the geometry is set, so the move is not reported from halfway; the saveFrame()
  // that follows records the result.
  window_->installEventFilter(this);
  saveFrame();
}

bool ScanPlaceholderWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The events are observed and not consumed, so the window still handles them. Saving at each
  // move and resize keeps the stored frame current without waiting for a close.
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize: saveFrame(); break;
      case QEvent::Close: windowClosed(); break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ScanPlaceholderWindowController::saveFrame() {
  // Without a frame store nothing is saved, and the closed_ test keeps events that follow the
  // close from overwriting the last frame.
  if (services_.frames && window_ && !closed_) {
    saveViewerWindowFrame(*window_, rootPath_, *services_.frames);
  }
}

void ScanPlaceholderWindowController::windowClosed() {
  if (closed_) {
    return;
  }
  // Saved before closed_ is set, because saveFrame() refuses to run afterwards.
  saveFrame();
  closed_ = true;
  lookup_.request_stop();
  // The callback is taken out of its member before it runs, so it cannot run a second time.
  if (auto closed = std::exchange(onWindowWillClose_, nullptr)) {
    closed();
  }
}

}  // namespace quorrel
