#pragma once

#include <QSocketNotifier>

#include <expected>
#include <functional>
#include <memory>

#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// SIGTERM and SIGINT as quit requests of the event loop: the handler only writes a byte to a
// pipe, and the Qt main thread reads it and asks the app to quit in order.
class QuitSignalPipe {
 public:
  // Installs the handlers; once per process, before any thread starts. The errno of a failed
  // pipe or sigaction.
  static std::expected<std::unique_ptr<QuitSignalPipe>, int> install();

  // Calls `onSignal` on the Qt main thread for each signal; needs the application object.
  void listen(std::function<void()> onSignal);

 private:
  QuitSignalPipe(FileDescriptor readEnd, FileDescriptor writeEnd);

  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorrel
