#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace quorrel {

// Counts the watches being added outside their owner's lock, so that a reader meeting an event of
// a watch it does not know yet can wait for every addition that began before, and only those:
// an addition counts itself in one of two counters, and the reader turns new additions to the
// other counter before it waits for one to empty. It does so twice, since an addition may have
// chosen its counter just before a turn; a wait so lasts a few additions at most however busy the
// adders are, and an addition costs two atomic steps, no lock.
class InFlightWatchRegistrations {
 public:
  // One addition, from before its call to the kernel until after its watch is stored.
  class Registration {
   public:
    explicit Registration(InFlightWatchRegistrations& registrations);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    std::atomic<int>& counter_;
  };

  // Returns once every addition that began before this call has ended. One reader at a time.
  void awaitEarlier();

 private:
  std::atomic<std::uint32_t> turn_{0};
  std::array<std::atomic<int>, 2> inFlight_{};
};

}  // namespace quorrel
