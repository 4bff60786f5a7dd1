/*
 * Shows one item in a reusable panel window and reads its content away from the main queue.
 * showPanel clears the panel, asks the earlier read to stop and hands readContent to the broker;
 * the answer returns through mainQueue_ and ends in showContent, which picks picture, text or icon
 * with facts. pendingRead_ holds the stop source of the latest read, and alive_ is a flag shared
 * with the answers, so one arriving after destruction touches no member. closePanel hides the
 * window and keeps it for the next showPanel. The message boxes are separate windows that delete
 * themselves on closing.
 */
#include "Quorrel/viewer/browsers/ui/QuickLookPreviewWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>
#include <string>

#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The first bytes of a text file, or nothing when they hold a NUL or are not UTF-8 (a cut
// character at the very end is forgiven).
std::optional<QString> quickLookTextHead(int descriptor) {
  std::string bytes(static_cast<std::size_t>(QuickLookPreviewWindow::textHeadBytes), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // read may return fewer bytes than asked, so the loop goes on until the 256 KiB buffer is full
    // or 0 marks the end of the file. An empty file therefore gives an empty text, not nullopt.
    const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  if (bytes.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  QString text = QString::fromUtf8(bytes);
  // fromUtf8 puts a replacement character where it cannot decode. In a text of 10 units, a first
  // one at index 9 is dropped and the rest kept, while a first one at index 4 rejects the whole
  // text.
  const qsizetype firstBad = text.indexOf(QChar::ReplacementCharacter);
  if (firstBad >= 0 && firstBad < text.size() - 1) {
    return std::nullopt;
  }
  if (firstBad >= 0) {
    text.chop(1);
  }
  return text;
}

QString quickLookFactsText(const QuickLookPreviewContent& content) {
  QString facts = QString::fromStdString(displayedName(std::filesystem::path(content.path).filename().string()));
  facts += content.isDirectory ? QStringLiteral("\nFolder") : QStringLiteral("\nFile");
  if (content.logicalSize && !content.isDirectory) {
    facts += QStringLiteral("\n") + QString::fromStdString(formatFileByteCount(*content.logicalSize));
  }
  return facts;
}

QString quickLookText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The panel's window: Escape closes it, as it closes any panel.
class PreviewPanelWidget final : public QWidget {
 public:
  explicit PreviewPanelWidget(std::function<void()> close) : QWidget(nullptr, Qt::Window), close_(std::move(close)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      close_();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> close_;
};

}  // namespace

QuickLookPreviewWindow::QuickLookPreviewWindow(Executor& mainQueue, Clock& clock)
    : mainQueue_(mainQueue), broker_(ScanIOPolicy::protectedTimeout(QuickLookCoordinator::readDeadlineSeconds), clock) {}

// The flag goes down first, because an answer that arrives later checks it before any member. The
// window has no parent widget to delete it, so that happens here; window_ may be null.
QuickLookPreviewWindow::~QuickLookPreviewWindow() {
  *alive_ = false;
  if (pendingRead_) {
    pendingRead_->request_stop();
  }
  delete window_.data();
}

QuickLookPreviewContent QuickLookPreviewWindow::readContent(const std::string& path, const ScanIOControl& control) {
  QuickLookPreviewContent content;
  content.path = path;
  struct stat facts{};
  // lstat describes a link itself, not its target. If it fails, the content carries the path
  // alone.
  if (::lstat(path.c_str(), &facts) != 0) {
    return content;
  }
  content.isDirectory = S_ISDIR(facts.st_mode);
  content.logicalSize = static_cast<std::int64_t>(facts.st_size);
  // Folders, links, pipes and devices stop here with their facts; regular files go on to be
  // opened.
  if (!S_ISREG(facts.st_mode) || !control.active()) {
    return content;
  }
  // O_NOFOLLOW: a link that replaced the file since it was scanned is never followed.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    return content;
  }
  QFile file;
  // DontCloseHandle leaves the descriptor open after file.close(), since the text attempt below
  // still reads from it.
  if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    QImageReader reader(&file);
    // A picture needing more memory than this fails to decode and leaves content.image null, which
    // sends the file on to the text attempt.
    reader.setAllocationLimit(imageAllocationLimitMegabytes);
    if (reader.canRead()) {
      const QSize size = reader.size();
      // Setting the size before the read has the reader deliver the smaller picture: 4000 by 3000
      // becomes 1200 by 900, while 800 by 600 is left as it is.
      if (size.isValid() && (size.width() > imageSide || size.height() > imageSide)) {
        reader.setScaledSize(size.scaled(imageSide, imageSide, Qt::KeepAspectRatio));
      }
      content.image = reader.read();
    }
    file.close();
  }
  // The image reader may have moved the file offset, so without the seek the text could start
  // partway in. A read that is no longer active skips the text.
  if (content.image.isNull() && control.active() && ::lseek(descriptor, 0, SEEK_SET) == 0) {
    content.text = quickLookTextHead(descriptor);
  }
  ::close(descriptor);
  return content;
}

void QuickLookPreviewWindow::makeWindow() {
  window_ = new PreviewPanelWidget([this] { closePanel(); });
  window_->setObjectName(QStringLiteral("quick-look"));
  window_->resize(720, 560);
  auto* column = new QVBoxLayout(window_);
  auto* scroll = new QScrollArea(window_);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  auto* innerColumn = new QVBoxLayout(inner);
  picture_ = new QLabel(inner);
  picture_->setAlignment(Qt::AlignCenter);
  text_ = new QLabel(inner);
  // QLabel would otherwise guess the format, and a file holding markup could be rendered instead
  // of shown as written.
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setWordWrap(true);
  innerColumn->addWidget(picture_, 1);
  innerColumn->addWidget(text_, 1);
  scroll->setWidget(inner);
  column->addWidget(scroll);
}

bool QuickLookPreviewWindow::showPanel(const std::string& path) {
  if (!window_) {
    makeWindow();
  }
  window_->setWindowTitle(QString::fromStdString(displayedName(std::filesystem::path(path).filename().string())));
  picture_->clear();
  picture_->hide();
  text_->setText(QString());
  bringWindowToFront(*window_);
  if (pendingRead_) {
    pendingRead_->request_stop();
  }
  // A stop source cannot be taken back once it has been asked to stop, so each read gets a new
  // one.
  pendingRead_.emplace();
  broker_.performThen(
      pendingRead_->get_token(), [path](const ScanIOControl& control) { return readContent(path, control); },
      mainQueue_, [this, alive = alive_, path](ScanIOResult<QuickLookPreviewContent> read) {
        if (!*alive || !window_) {
          return;
        }
        if (read.hasValue()) {
          showContent(read.value());
        } else if (read.outcome() != ScanIOOutcome::cancelled) {
          // The content could not be read in time: the facts the panel has are the name alone.
          QuickLookPreviewContent nameOnly;
          nameOnly.path = path;
          showContent(nameOnly);
        }
      });
  return true;
}

void QuickLookPreviewWindow::showContent(const QuickLookPreviewContent& content) {
  if (!window_) {
    makeWindow();
  }
  if (!content.image.isNull()) {
    // Fitted to the panel as it opens, never enlarged.
    const QSize room = window_->size() - QSize(80, 120);
    QImage fitted = content.image;
    // At the opening size of 720 by 560 the room is 640 by 440, so a 1200 by 900 picture is shrunk
    // to 586 by 440.
    if (fitted.width() > room.width() || fitted.height() > room.height()) {
      fitted = fitted.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    picture_->setPixmap(QPixmap::fromImage(fitted));
    text_->setText(quickLookFactsText(content));
  } else if (content.text) {
    picture_->clear();
    text_->setText(*content.text);
  } else {
    const int side = 64;
    const auto icon = QApplication::style()->standardIcon(content.isDirectory ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    picture_->setPixmap(icon.pixmap(side, side));
    text_->setText(quickLookFactsText(content));
  }
  // With text alone the empty picture label is hidden, so it takes no share of the column.
  picture_->setVisible(!picture_->pixmap().isNull());
}

bool QuickLookPreviewWindow::isPanelVisible() const {
  const QWidget* shown = window_.data();
  return shown != nullptr && shown->isVisible();
}

void QuickLookPreviewWindow::closePanel() {
  if (pendingRead_) {
    pendingRead_->request_stop();
    pendingRead_.reset();
  }
  if (window_) {
    window_->hide();
  }
}

void QuickLookPreviewWindow::alertFailure(QuickLookFailure failure) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quick Preview unavailable"),
                              QStringLiteral("Quick Preview unavailable"), QMessageBox::Ok);
  box->setInformativeText(quickLookText(quickLookFailureText(failure)));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->open();
}

void QuickLookPreviewWindow::confirmDownload(const std::string& path, std::function<void(bool)> answer) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Preview may download this item"),
                              QStringLiteral("Preview may download this item"));
  const QString name = QString::fromStdString(displayedName(std::filesystem::path(path).filename().string()));
  box->setInformativeText(QStringLiteral("Quick Preview may ask the file provider to download \u2018") + name +
                          QStringLiteral("\u2019. Continue only if you want to allow that download."));
  // Kept to compare with the clicked button: the answer is true for this one and false for Cancel,
  // Escape or closing the box.
  QPushButton* allow = box->addButton(QStringLiteral("Preview and Allow Download"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  // The box answers once, when it closes by any means.
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, allow, answer = std::move(answer)](int) { answer(box->clickedButton() == allow); });
  box->open();
}

}  // namespace quorrel
