/*
 * Holds service ownership as an flock on one open descriptor: acquire() opens and locks the file,
 * and keeping lock_ open keeps the lock until release() or destruction.
 */
#include "Quorrel/cliservice/FileLockCLIServiceOwnership.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quorrel {

FileLockCLIServiceOwnership::FileLockCLIServiceOwnership(std::string path) : path_(std::move(path)) {}

FileLockCLIServiceOwnership::~FileLockCLIServiceOwnership() { release(); }

CLIServiceOwnershipAcquisition FileLockCLIServiceOwnership::acquire() {
  using Kind = CLIServiceOwnershipAcquisition::Kind;
  // An flock belongs to the open file, not the process, so opening the path a second time would
  // clash with our own lock and report another instance as the owner.
  if (lock_.isOpen()) {
    return {Kind::acquired};
  }
  // No link followed: the lock lives in our private folder and is ours alone.
  FileDescriptor file(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.isOpen()) {
    return {Kind::failed, errno};
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    const int errorNumber = errno;
    return errorNumber == EWOULDBLOCK ? CLIServiceOwnershipAcquisition{Kind::ownedByAnotherInstance}
                                      : CLIServiceOwnershipAcquisition{Kind::failed, errorNumber};
  }
  // The descriptor must outlive this call, as closing it would drop the lock.
  lock_ = std::move(file);
  writeOwnerPID(static_cast<int>(::getpid()));
  return {Kind::acquired};
}

void FileLockCLIServiceOwnership::release() {
  if (!lock_.isOpen()) {
    return;
  }
  ::flock(lock_.get(), LOCK_UN);
  lock_.reset();
}

// Emptying the file first keeps a shorter ID from leaving old digits behind: "678" over "12345"
// would otherwise end in "5".
void FileLockCLIServiceOwnership::writeOwnerPID(int processID) const {
  if (::ftruncate(lock_.get(), 0) != 0) {
    return;
  }
  const std::string text = std::to_string(processID) + "\n";
  ::lseek(lock_.get(), 0, SEEK_SET);
  [[maybe_unused]] const ssize_t ignored = ::write(lock_.get(), text.data(), text.size());
}

}  // namespace quorrel
