#pragma once

namespace quorrel {

// Handed to an operation that runs under a deadline.
class ScanIOControl {
 public:
  virtual ~ScanIOControl() = default;

  // Pushes the operation's deadline out to now plus its time-out; does nothing without one.
  virtual void sendHeartbeat() const = 0;
  // True until the operation is abandoned (deadline passed or caller cancelled); loops inside
  // an operation poll it and stop early.
  virtual bool active() const = 0;
};

}  // namespace quorrel
