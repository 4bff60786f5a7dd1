/*
 * Reads what a preview needs from an item and shows it in a window that is built once and reused.
 * readItem gathers the facts, then tries the file as an image and, failing that, as text, leaving
 * the result in the item's content. present picks the display by the type found there, and falls
 * back to the facts when there is none. Reading and showing are kept apart so that the window
 * never opens the file itself.
 */
#include "Quorrel/browsers/ui/QuickLookPreviewWindow.h"

#include "platform/format/ByteCountFormatter.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <string>

namespace quorrel {
namespace {

// The first bytes of a text file, or nothing when they hold a NUL or are not UTF-8.
std::optional<QString> quickLookTextHead(int descriptor) {
  std::string bytes(static_cast<std::size_t>(QuickLookPreviewWindow::textHeadBytes), '\0');
  const ssize_t got = ::read(descriptor, bytes.data(), bytes.size());
  if (got < 0) {
    return std::nullopt;
  }
  // Cuts off the unused part of the buffer. A 120-byte file would otherwise end in the NULs the
  // buffer was filled with, and the next check would turn it down.
  bytes.resize(static_cast<std::size_t>(got));
  if (bytes.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const QString text = QString::fromUtf8(bytes);
  // Invalid UTF-8 decodes to the replacement character, so finding one rejects the text; a file
  // that really contains that character is rejected as well. An empty file gives an empty text,
  // not nothing.
  return text.contains(QChar::ReplacementCharacter) && !bytes.empty() ? std::nullopt : std::optional(text);
}

QString quickLookFacts(const QuickLookItem& item) {
  const QLocale locale;
  QString facts = QString::fromStdString(item.path);
  facts += item.isDirectory ? QStringLiteral("\nFolder") : QStringLiteral("\nFile");
  if (item.logicalSize) {
    facts += QStringLiteral("\n") + QString::fromStdString(formatFileByteCount(*item.logicalSize));
  }
  if (item.modified) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(item.modified->time_since_epoch()).count();
    facts += QStringLiteral("\nModified ") +
             locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds), QLocale::ShortFormat);
  }
  return facts;
}

}  // namespace

QuickLookPreviewWindow::QuickLookPreviewWindow() = default;

// Deleting the window also deletes its child widgets, picture_ and text_ among them. If no preview
// was ever shown, the pointer is null and nothing happens.
QuickLookPreviewWindow::~QuickLookPreviewWindow() { delete window_.data(); }

// Works off the main thread, so it yields a QImage; a QPixmap belongs to the GUI thread and is
// made in present.
QuickLookItem QuickLookPreviewWindow::readItem(const std::string& path, const ScanIOControl& control) {
  QuickLookItem item = readQuickLookItemFacts(path);
  // Readability must be known and true: an absent answer stops here too, with the facts alone.
  if (!item.isReachable || item.isDirectory || item.isReadable != true || !control.active()) {
    return item;
  }
  // O_NOFOLLOW: a link that replaced the file since it was scanned is never followed.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    return item;
  }
  QFile file;
  // O_NONBLOCK above keeps the open from waiting on a pipe without a writer. DontCloseHandle
  // leaves the descriptor open after file.close(), as the text attempt below still needs it.
  if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    QImageReader reader(&file);
    if (reader.canRead()) {
      const QSize size = reader.size();
      // Scaling is requested before the read, so some formats can decode straight to the smaller
      // size. An image twice imageSide wide and imageSide high comes out at half of both.
      if (size.isValid() && (size.width() > imageSide || size.height() > imageSide)) {
        reader.setScaledSize(size.scaled(imageSide, imageSide, Qt::KeepAspectRatio));
      }
      QImage image = reader.read();
      if (!image.isNull()) {
        item.content = std::move(image);
      }
    }
    file.close();
  }
  // The image attempt has moved the offset, so the text must start again from 0. A pipe cannot
  // seek and is skipped here.
  if (!item.content.has_value() && ::lseek(descriptor, 0, SEEK_SET) == 0) {
    if (auto text = quickLookTextHead(descriptor)) {
      item.content = std::move(*text);
    }
  }
  ::close(descriptor);
  return item;
}

void QuickLookPreviewWindow::present(const QuickLookItem& item) {
  if (!window_) {
    window_ = new QWidget(nullptr, Qt::Window);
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
    // Paths and file contents are shown literally, so markup in them is not interpreted.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setWordWrap(true);
    innerColumn->addWidget(picture_, 1);
    innerColumn->addWidget(text_, 1);
    scroll->setWidget(inner);
    column->addWidget(scroll);
  }
  window_->setWindowTitle(QString::fromStdString(item.path));
  picture_->clear();
  if (const auto* image = std::any_cast<QImage>(&item.content)) {
    picture_->setPixmap(QPixmap::fromImage(*image));
    text_->setText(quickLookFacts(item));
  } else if (const auto* text = std::any_cast<QString>(&item.content)) {
    text_->setText(*text);
  } else {
    text_->setText(quickLookFacts(item));
  }
  // clear() above left no pixmap unless this item brought an image; hiding the empty label gives
  // its space to the text.
  picture_->setVisible(!picture_->pixmap().isNull());
  window_->show();
  window_->raise();
}

void QuickLookPreviewWindow::reportFailure(QuickLookFailure failure) {
  const auto text = quickLookFailureText(failure);
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Preview"),
                              QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once without waiting for the user. The box has no parent, so WA_DeleteOnClose is
  // what frees it.
  box->open();
}

void QuickLookPreviewWindow::close() {
  if (window_) {
    // Only hidden, so the next present fills and shows the same window.
    window_->hide();
  }
}

}  // namespace quorrel
