#include "Quorrel/actions/ui/FileManagerReveal.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr int kFileManagerTimeoutMilliseconds = 2'000;

bool showInFileManager(const QUrl& item) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kFileManagerTimeoutMilliseconds);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

QUrl fileManagerURL(const std::string& path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

void revealInFileManager(const std::string& path) {
  if (showInFileManager(fileManagerURL(path))) {
    return;
  }
  QDesktopServices::openUrl(fileManagerURL(std::string(deletingLastPathComponent(path))));
}

}  // namespace quorrel
