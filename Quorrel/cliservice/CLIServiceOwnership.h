#pragma once

namespace quorrel {

// What one attempt to become the single owner of the local CLI service found.
struct CLIServiceOwnershipAcquisition {
  enum class Kind { acquired, ownedByAnotherInstance, failed };

  Kind kind = Kind::failed;
  int errorNumber = 0;  // for `failed`: the operating system's error number

  friend bool operator==(const CLIServiceOwnershipAcquisition&, const CLIServiceOwnershipAcquisition&) = default;
};

// The lock that makes one running app per user the owner of the local CLI service.
class CLIServiceOwnership {
 public:
  virtual ~CLIServiceOwnership() = default;

  // Takes the lock without waiting; answers `acquired` at once while it is held already.
  virtual CLIServiceOwnershipAcquisition acquire() = 0;
  // Gives the lock up; does nothing while it is not held.
  virtual void release() = 0;
};

}  // namespace quorrel
