/*
 * Builds the feedback window and connects it to a FeedbackComposer, which holds the message and
 * the result line. Typing copies the editor's text into the composer, and the buttons act on that
 * copy. Copying and emailing both end in showHandoffMessage(), which shows whatever line the
 * composer has recorded. Opening links and the help book is left to the two callbacks given at
 * construction.
 */
#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QVBoxLayout>

#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* secondaryLabel(const QString& text, QWidget* parent, bool caption) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  if (caption) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
  }
  return label;
}

}  // namespace

QUrl feedbackMailURL(const std::string& address, const std::string& message) {
  // The values are encoded one by one before joining, so only the separators written here stay
  // bare: a message "a&b" becomes "body=a%26b". The result is plain ASCII, which is why fromLatin1
  // below loses nothing.
  const QByteArray query = "subject=" + QUrl::toPercentEncoding(fromUtf8(FeedbackComposer::subject)) +
                           "&body=" + QUrl::toPercentEncoding(QString::fromStdString(message));
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromStdString(address));
  // The query is already encoded; StrictMode takes it as such, so "%26" remains an escaped
  // character and does not become a separator.
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

// `destinations` is moved into composer_, so the body reads the address and pages back through
// composer_ and not from the parameter.
FeedbackComposerWindow::FeedbackComposerWindow(FeedbackDestinations destinations, URLOpener openURL,
                                               std::function<void()> openSupportHelp, QWidget* parent)
    : QWidget(parent, Qt::Window),
      composer_(std::move(destinations)),
      openURL_(std::move(openURL)),
      openSupportHelp_(std::move(openSupportHelp)) {
  setObjectName(QStringLiteral("feedback-composer"));
  setWindowTitle(QStringLiteral("Send Feedback to Quorrel"));
  setMinimumSize(450, 360);
  resize(540, 430);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* title = new QLabel(QStringLiteral("Send Feedback"), this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title);
  column->addWidget(secondaryLabel(
      QStringLiteral("Write what you want to share. Quorrel opens your email app so you can review the message "
                     "before sending it."),
      this, false));

  const std::optional<std::string>& address = composer_.destinations().feedbackAddress;
  auto* addressLabel = new QLabel(address ? QString::fromStdString(*address)
                                          : QStringLiteral("This build has no feedback address."),
                                  this);
  addressLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Lets the user select the address and copy it by hand, even when no email app is set up.
  addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  addressLabel->setAccessibleName(QStringLiteral("Feedback email address: ") + addressLabel->text());
  column->addWidget(addressLabel);

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("feedback-composer.message"));
  editor_->setAccessibleName(QStringLiteral("Feedback message"));
  editor_->setMinimumHeight(160);
  editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); border-radius: 6px; }"));
  // Keeps the composer's message current, so the buttons need not read the editor. toStdString()
  // yields UTF-8, the unit the link limit counts in: "é" takes two bytes.
  connect(editor_, &QPlainTextEdit::textChanged, this,
          [this] { composer_.message = editor_->toPlainText().toStdString(); });
  // The only stretch factor in the column, so extra window height goes to the editor.
  column->addWidget(editor_, 1);

  column->addWidget(secondaryLabel(
      QStringLiteral("Please check for private filenames, paths, and screenshots before sharing."), this, true));
  handoff_ = secondaryLabel({}, this, true);
  handoff_->setObjectName(QStringLiteral("feedback-composer.handoff"));
  // Hidden until there is a result to tell; showHandoffMessage() reveals it.
  handoff_->hide();
  column->addWidget(handoff_);

  auto* buttons = new QHBoxLayout;
  auto* support = new QPushButton(QStringLiteral("Support Page"), this);
  support->setObjectName(QStringLiteral("feedback-composer.support"));
  // Enabled when either target exists, matching the two branches of openSupportPage().
  support->setEnabled(composer_.destinations().supportPageURL.has_value() || openSupportHelp_ != nullptr);
  connect(support, &QPushButton::clicked, this, [this] { openSupportPage(); });
  auto* copy = new QPushButton(QStringLiteral("Copy Message"), this);
  connect(copy, &QPushButton::clicked, this, [this] { copyMessage(); });
  auto* email = new QPushButton(QStringLiteral("Open Email App"), this);
  email->setObjectName(QStringLiteral("feedback-composer.open-email"));
  email->setDefault(true);
  // Copying stays available without an address, so only this button depends on it.
  email->setEnabled(address.has_value());
  if (!address) {
    email->setToolTip(QStringLiteral("This build has no feedback address: copy the message instead."));
  }
  connect(email, &QPushButton::clicked, this, [this] { openEmailApp(); });
  buttons->addWidget(support);
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(email);
  column->addLayout(buttons);
  centreOnScreen(*this);
}

// Only the minimised bit is cleared, so a maximised window comes back maximised. The window is
// shown first because raising and activating act on a visible window.
void FeedbackComposerWindow::present() {
  // Asked for again, a minimised window comes back rather than staying in the taskbar.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void FeedbackComposerWindow::copyMessage() {
  auto* plainText = new QMimeData;  // the clipboard takes it
  plainText->setText(QString::fromStdString(composer_.clipboardText()));
  QGuiApplication::clipboard()->setMimeData(plainText);
  // Has to precede showHandoffMessage(), which reads the line recorded here.
  composer_.noteCopied();
  showHandoffMessage();
}

void FeedbackComposerWindow::openEmailApp() {
  composer_.openEmailApp([this](const std::string& message) {
    // The composer calls this only when there is an address, which makes the dereference valid. It
    // calls it before returning and does not keep it, so capturing `this` is enough.
    return openURL_(feedbackMailURL(*composer_.destinations().feedbackAddress, message));
  });
  // Runs after success and failure alike, since the composer records a line for both: an offer to
  // copy if the app stayed closed, or the reason to copy instead.
  showHandoffMessage();
}

// The makers' site when the build names one, else the support page the help book ships with.
void FeedbackComposerWindow::openSupportPage() {
  // The site takes precedence over the help book; with neither, the call does nothing.
  if (const auto& page = composer_.destinations().supportPageURL) {
    openURL_(QUrl(QString::fromStdString(*page)));
  } else if (openSupportHelp_) {
    openSupportHelp_();
  }
}

// Before the first copy or email attempt there is no line and the label stays hidden. Later
// results replace the text, and the label is not hidden again.
void FeedbackComposerWindow::showHandoffMessage() {
  if (const auto& text = composer_.handoffMessage()) {
    handoff_->setText(QString::fromStdString(*text));
    handoff_->show();
  }
}

}  // namespace quorrel
