/*
 * Sends the file manager an asynchronous D-Bus request to show items, and opens a folder instead
 * when there is no session bus or the call fails. The single-item and posted forms both end in the
 * list form.
 */
#include "Quorrel/actions/ui/FileManagerReveal.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>

#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr int kFileManagerTimeoutMilliseconds = 2'000;

}  // namespace

QUrl fileManagerURL(const std::string& path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

void revealInFileManager(const std::string& path) {
  revealItemsInFileManager(std::vector<std::string>{path});
}

void revealItemsInFileManager(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    return;
  }
  // Taken from the first path alone, which is why the items must share a folder.
  const QUrl folder = fileManagerURL(std::string(deletingLastPathComponent(paths.front())));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QDesktopServices::openUrl(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  QStringList items;
  for (const std::string& path : paths) {
    items << fileManagerURL(path).toString(QUrl::FullyEncoded);
  }
  call << items << QString();
  // The answer comes back to this thread's event loop; the watcher goes with it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMilliseconds));
  // A timeout arrives here as an error too, so a silent file manager also leads to the folder.
  // `folder` is captured by value because the function has returned by then.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
    if (done->isError()) {
      QDesktopServices::openUrl(folder);
    }
    done->deleteLater();
  });
}

void postRevealInFileManager(const std::string& path) {
  MainQueue::shared().post([path] { revealInFileManager(path); });
}

}  // namespace quorrel
