/*
 * Checks that the table gives each device number a small index that leads back to the same number,
 * first on one thread and then under contention. Both tests fill a fresh table with fifteen
 * nonzero devices through indexOf, read them back through deviceAt, and then ask for one more
 * device to show that a full table answers nullopt.
 */
#include "core/index/tree/IndexNodeDeviceTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

constexpr std::uint64_t kLargestDevice = std::numeric_limits<std::uint64_t>::max();

TEST(IndexNodeDeviceTableTest, DeviceZeroAndFifteenOthersGetIndicesThatReadBackExactly) {
  IndexNodeDeviceTable table;
  EXPECT_EQ(table.indexOf(0), 0) << "device 0 takes no slot";
  EXPECT_EQ(table.indexOf(kLargestDevice), std::nullopt) << "the one number no slot can hold";

  std::vector<std::uint64_t> devices = {1, 0xFE00, 0xFFFFFFFF, std::uint64_t{1} << 40, kLargestDevice - 1};
  // Five values are already listed, so this adds 100 through 109 to reach exactly fifteen.
  for (std::uint64_t device = 100; devices.size() < 15; ++device) {
    devices.push_back(device);
  }
  for (std::size_t added = 0; added < devices.size(); ++added) {
    EXPECT_EQ(table.indexOf(devices[added]), added + 1);
  }
  EXPECT_EQ(table.indexOf(7), std::nullopt) << "a 16th device finds the table full";
  for (std::size_t added = 0; added < devices.size(); ++added) {
    EXPECT_EQ(table.indexOf(devices[added]), added + 1) << "a full table still finds what it holds";
    EXPECT_EQ(table.deviceAt(static_cast<std::uint8_t>(added + 1)), devices[added]);
  }
  EXPECT_EQ(table.indexOf(0), 0);
  EXPECT_EQ(table.deviceAt(0), 0U);
}

// Threads that meet devices first at the same moment, in different orders, must agree on one
// index per device and leave no device in two slots.
TEST(IndexNodeDeviceTableTest, DevicesFirstUsedOnSeveralThreadsAtOnceGetOneIndexEach) {
  constexpr std::size_t kThreads = 8;
  constexpr std::uint64_t kDevices = 15;
  for (int round = 0; round < 20; ++round) {
    IndexNodeDeviceTable table;
    std::latch start(kThreads);
    // Each thread writes only to its own inner vector, so the results need no lock, and they are
    // read only after the joins.
    std::vector<std::vector<std::optional<std::uint8_t>>> seen(kThreads, std::vector<std::optional<std::uint8_t>>(kDevices));
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        start.arrive_and_wait();
        for (std::uint64_t step = 0; step < kDevices; ++step) {
          // Starting points are two apart: thread 0 begins at device 0, while thread 7 begins at
          // 14 and wraps to 0 on its next step.
          const std::uint64_t device = (step + thread * 2) % kDevices;
          seen[thread][device] = table.indexOf(1000 + device);
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    // One entry more than the devices, because their indices run from 1 to 15 and index 0 belongs
    // to device 0.
    std::vector<bool> indexTaken(kDevices + 1, false);
    for (std::uint64_t device = 0; device < kDevices; ++device) {
      const std::optional<std::uint8_t> index = seen[0][device];
      // Stops the test before an empty optional is dereferenced below; the threads are already
      // joined, so returning early is fine.
      ASSERT_TRUE(index.has_value());
      for (std::size_t thread = 1; thread < kThreads; ++thread) {
        EXPECT_EQ(seen[thread][device], index) << "device " << device << " on thread " << thread;
      }
      EXPECT_EQ(table.deviceAt(*index), 1000 + device);
      EXPECT_FALSE(indexTaken[*index]) << "two devices share index " << int{*index};
      indexTaken[*index] = true;
    }
    // 5000 lies outside the 1000 to 1014 used above, so a slot left free would give it an index.
    EXPECT_EQ(table.indexOf(5000), std::nullopt) << "the fifteen devices fill the table, once each";
  }
}

}  // namespace
}  // namespace quorrel
