#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/viewer/window/AccessWaitInterval.h"
#include "platform/dispatch/Clock.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The span during which the app waits for the user to choose a folder to grant: opened when the
// chooser appears, closed with how it ended. One tracker serves the whole app (the coordinator's);
// it keeps the open span and the last closed one, and every viewer window follows both. Main
// queue only.
class AccessWaitTracker {
 public:
  using Interval = AccessWaitInterval;
  using Handler = std::function<void(const std::optional<Interval>&)>;

  // `clock` must outlive the tracker.
  explicit AccessWaitTracker(const Clock& clock);
  ~AccessWaitTracker();
  AccessWaitTracker(const AccessWaitTracker&) = delete;
  AccessWaitTracker& operator=(const AccessWaitTracker&) = delete;

  // Opens a new interval; one still open is dropped unfinished.
  std::uint64_t begin(AccessWaitKind kind);
  // Closes the open interval `id`: it becomes the last resolved one, then nothing is open (each
  // observer hears both, in that order). A finish for any other id changes and announces nothing.
  void finish(std::uint64_t id, AccessWaitOutcome outcome);

  const std::optional<Interval>& active() const { return active_; }
  // Kept until the next interval is resolved, so a window opened later still sees it.
  const std::optional<Interval>& lastResolved() const { return lastResolved_; }

  // Calls `handler` at once with the current value, then with every value assigned. Observing
  // changes nothing the tracker tells, so a const tracker can be observed.
  [[nodiscard]] ObservationToken observeActive(Handler handler) const;
  [[nodiscard]] ObservationToken observeLastResolved(Handler handler) const;

 private:
  const Clock& clock_;
  std::optional<Interval> active_;
  std::optional<Interval> lastResolved_;
  // Kept out of this header: Qt code includes it, and Qt's `emit` keyword would break the signal's.
  struct Signals;
  std::unique_ptr<Signals> signals_;
  std::uint64_t nextID_ = 0;
};

}  // namespace quorrel
