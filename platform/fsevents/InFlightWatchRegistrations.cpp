/*
 * Counts running additions in two counters and lets a reader wait for each to reach zero in turn.
 */
#include "platform/fsevents/InFlightWatchRegistrations.h"

namespace quorrel {

InFlightWatchRegistrations::Registration::Registration(InFlightWatchRegistrations& registrations)
    : counter_(registrations.inFlight_[registrations.turn_.load() & 1]) {
  counter_.fetch_add(1);
}

InFlightWatchRegistrations::Registration::~Registration() {
  if (counter_.fetch_sub(1) == 1) {
    counter_.notify_all();
  }
}

void InFlightWatchRegistrations::awaitEarlier() {
  for (int turn = 0; turn < 2; ++turn) {
    // With turn_ at 4, this drains counter 0 while new additions go to counter 1; the second pass
    // swaps them.
    std::atomic<int>& draining = inFlight_[turn_.fetch_add(1) & 1];
    for (int busy = draining.load(); busy != 0; busy = draining.load()) {
      draining.wait(busy);
    }
  }
}

}  // namespace quorrel
