/*
 * Turns SIGTERM and SIGINT into calls made from the event loop. install() makes a non-blocking
 * pipe and points both signals at a handler that writes one byte; listen() then watches the read
 * end and runs its callback once per byte. A signal that comes between the two calls waits in the
 * pipe.
 */
#include "Quorrel/app/ui/QuitSignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

namespace quorrel {
namespace {

// A signal handler can reach nothing but process-wide state: the pipe's write end, set once.
std::atomic<int> quitSignalWriteEnd{-1};

// write() may change errno, which the interrupted code may be about to read, so it is saved and
// put back.
void writeQuitSignalByte(int) {
  const int savedErrno = errno;
  const char byte = 1;
  (void)!::write(quitSignalWriteEnd.load(std::memory_order_relaxed), &byte, 1);
  errno = savedErrno;
}

}  // namespace

std::expected<std::unique_ptr<QuitSignalPipe>, int> QuitSignalPipe::install() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::unexpected(errno);
  }
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  // Stored before the handlers go in, so that a signal arriving at once finds the pipe and not -1.
  quitSignalWriteEnd.store(writeEnd.get());
  struct sigaction action {};
  action.sa_handler = &writeQuitSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) {
    return std::unexpected(errno);
  }
  return std::unique_ptr<QuitSignalPipe>(new QuitSignalPipe(std::move(readEnd), std::move(writeEnd)));
}

QuitSignalPipe::QuitSignalPipe(FileDescriptor readEnd, FileDescriptor writeEnd)
    : readEnd_(std::move(readEnd)), writeEnd_(std::move(writeEnd)) {}

void QuitSignalPipe::listen(std::function<void()> onSignal) {
  onSignal_ = std::move(onSignal);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    std::array<char, 16> bytes{};
    ssize_t count = 0;
    // The read end does not block: once the pipe is empty, read() returns -1 and the loop ends.
    while ((count = ::read(readEnd_.get(), bytes.data(), bytes.size())) > 0) {
      for (ssize_t index = 0; index < count; ++index) {
        onSignal_();
      }
    }
  });
}

}  // namespace quorrel
