/*
 * Holds one registration while three threads keep making others, and checks that awaitEarlier
 * returns only after the held one ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/fsevents/InFlightWatchRegistrations.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A reader waits for a registration begun before it, in either counter, and gets through while
// other walkers keep registering.
TEST(InFlightWatchRegistrationsTest, AReaderWaitsForAnEarlierRegistrationWhileOthersKeepRegistering) {
  InFlightWatchRegistrations registrations;
  for (int turnsBefore = 0; turnsBefore < 2; ++turnsBefore) {
    for (int turn = 0; turn < turnsBefore; ++turn) {
      registrations.awaitEarlier();
    }
    // The optional lets the test end this registration at a chosen moment, through reset().
    std::optional<InFlightWatchRegistrations::Registration> earlier;
    earlier.emplace(registrations);
    std::atomic<bool> stopsChurning{false};
    std::vector<std::jthread> walkers;
    for (int walker = 0; walker < 3; ++walker) {
      walkers.emplace_back([&] {
        while (!stopsChurning.load()) {
          const InFlightWatchRegistrations::Registration later(registrations);
          std::this_thread::yield();
        }
      });
    }
    std::atomic<bool> readerReturned{false};
    std::jthread reader([&] {
      registrations.awaitEarlier();
      readerReturned.store(true);
    });
    // Gives the reader time to return too early; a slow start cannot fail the check, since the
    // registration is still held.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(readerReturned.load()) << "turns before: " << turnsBefore;
    earlier.reset();
    // The walkers are still registering here, so this join would hang if the reader waited for
    // them too.
    reader.join();
    EXPECT_TRUE(readerReturned.load());
    // Must precede the end of the scope, where the jthreads join: the loops watch this flag, not a
    // stop token.
    stopsChurning.store(true);
  }
}

}  // namespace
}  // namespace quorrel
