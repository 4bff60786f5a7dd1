#pragma once

#include <optional>
#include <string>

#include "Quorrel/cliservice/CLIServiceOwnership.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// The owner lock: an exclusive, non-blocking flock on "cli-v1.lock", held through one open
// descriptor for as long as this instance owns the service. The file holds the owner's process
// ID for people to read; the operating system drops the lock with the process, so a crashed owner
// never blocks the next. The file itself is never deleted. Blocking calls on the service folder:
// the registrar runs them on its own file queue.
class FileLockCLIServiceOwnership final : public CLIServiceOwnership {
 public:
  explicit FileLockCLIServiceOwnership(std::string path);
  ~FileLockCLIServiceOwnership() override;

  CLIServiceOwnershipAcquisition acquire() override;
  void release() override;

  // Replaces the file's content with this process's ID and a line feed; failures are ignored,
  // since nothing reads it back.
  void writeOwnerPID(int processID) const;

  bool isHeld() const { return lock_.isOpen(); }

 private:
  std::string path_;
  FileDescriptor lock_;
};

}  // namespace quorrel
