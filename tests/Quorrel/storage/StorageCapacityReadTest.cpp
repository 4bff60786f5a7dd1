/*
 * Checks readVolumeCapacity against a staged disk whose probes answer from an in-memory map, so
 * that identities, block counts, devices and file-system types are the test's own. Tests start
 * from stagedProbes(), swap one probe where they need another answer, and compare what comes back
 * with exact figures or with a default-constructed observation, which stands for an unavailable
 * capacity. The last test hands over no probes and reads the running machine.
 */
#include "Quorrel/storage/StorageCapacityRead.h"

#include <gtest/gtest.h>

#include <map>

namespace quorrel {
namespace {

// A control that stays active for `remaining` checks, then gives up.
class CountdownControl final : public ScanIOControl {
 public:
  explicit CountdownControl(int remaining = 1000) : remaining_(remaining) {}
  void sendHeartbeat() const override {}
  // The count is tested before it drops: with 2 remaining the answers are true, true, false. Later
  // calls go on below zero, so a control that gave up stays inactive.
  bool active() const override { return remaining_-- > 0; }

 private:
  // Mutable because active() is const in the interface and still has to count.
  mutable int remaining_;
};

// A staged disk: /vol is a volume's mount point holding /vol/data, 1000 blocks of which 400 are
// free and 250 free to an ordinary user; /other is another file system; /twin answers /vol's
// statfs identity from another device.
StorageCapacityProbes stagedProbes() {
  using Figures = FileSystemSpaceReading;
  // Identity first, then blocks, free blocks, blocks an ordinary user may take, and bytes per
  // block.
  const Figures volume{{7, 9}, {1000, 400, 250, 4096}};
  const std::map<std::string, std::pair<Figures, dev_t>> paths{{"/vol", {volume, 1}},
                                                              {"/vol/data", {volume, 1}},
                                                              {"/other", {{{8, 9}, {10, 5, 5, 512}}, 2}},
                                                              {"/twin", {volume, 3}}};
  StorageCapacityProbes probes;
  // The map is captured by value, since the probes outlive this function. A path it doesn't list,
  // such as /missing, gets no answer.
  probes.fileSystem = [paths](const std::string& path) -> std::optional<Figures> {
    const auto found = paths.find(path);
    return found == paths.end() ? std::nullopt : std::optional(found->second.first);
  };
  probes.device = [paths](const std::string& path) -> std::optional<dev_t> {
    const auto found = paths.find(path);
    return found == paths.end() ? std::nullopt : std::optional(found->second.second);
  };
  probes.standardizedPath = [](const std::string& path) { return std::optional(path); };
  // /other and /twin have no mount point here, which is why a scan of /other is measured but its
  // scope stays unknown.
  probes.volumePath = [](const std::string& path) -> std::optional<std::string> {
    return path.starts_with("/vol") ? std::optional<std::string>("/vol") : std::nullopt;
  };
  probes.fileSystemType = [](const std::string&) { return std::optional<std::string>("btrfs"); };
  return probes;
}

TEST(StorageCapacityReadTest, MeasuresTheCapacityVolumeOnlyWhenItIsTheRootsFileSystem) {
  const StorageCapacityProbes probes = stagedProbes();
  const StorageCapacityObservation unavailable;
  struct Case {
    StorageCapacityRequest request;
    bool measured;
    StorageAccountingScanScope scope;
  };
  using CapacityScope = StorageAccountingScanScope;
  // Each request is scan root, capacity root, root kind. Without a kind, the root is set against
  // its mount point: /vol equals it, /vol/data lies below it.
  const std::vector<Case> cases{
      {{"/vol", "", std::nullopt}, true, CapacityScope::wholeVolume},          // the mount point itself
      {{"/vol/data", "", std::nullopt}, true, CapacityScope::subtree},         // a folder inside
      {{"/vol/data", "/vol", ScanRootKind::volume}, true, CapacityScope::wholeVolume},
      {{"/vol", "", ScanRootKind::directory}, true, CapacityScope::subtree},   // the kind wins
      {{"/vol", "/other", std::nullopt}, false, CapacityScope::unknown},       // another file system
      {{"/vol", "/twin", std::nullopt}, false, CapacityScope::unknown},        // same identity, another device
      {{"/missing", "", std::nullopt}, false, CapacityScope::unknown},
      {{"/other", "", std::nullopt}, true, CapacityScope::unknown},            // no volume to compare with
  };
  for (const Case& tested : cases) {
    // A fresh control for each case, so no case uses up another's checks.
    const StorageCapacityObservation observation = readVolumeCapacity(tested.request, CountdownControl(), probes);
    EXPECT_EQ(observation.scanScope, tested.scope) << tested.request.rootPath << " / " << tested.request.capacityRootPath;
    EXPECT_EQ(observation.totalCapacityBytes.has_value(), tested.measured) << tested.request.rootPath;
  }

  const StorageCapacityObservation measured = readVolumeCapacity({"/vol", "", std::nullopt}, CountdownControl(), probes);
  // Used is 1000 - 400 = 600 blocks, available is 250, so the total is 850 blocks or 3,481,600
  // bytes. The 150 blocks between free and available drop out.
  EXPECT_EQ(measured.totalCapacityBytes, (600 + 250) * 4096) << "used + available: the root reserve is neither";
  EXPECT_EQ(measured.basicAvailableCapacityBytes, 250 * 4096);
  EXPECT_EQ(measured.importantUsageAvailableCapacityBytes, 1'024'000) << "nothing purgeable on Linux";
  EXPECT_EQ(measured.opportunisticUsageAvailableCapacityBytes, std::nullopt);

  // A control that grants up to three checks must yield nothing at all, not the figures gathered
  // so far. The read therefore has to check at least four times before it returns a capacity.
  for (int checks = 0; checks < 4; ++checks) {
    EXPECT_EQ(readVolumeCapacity({"/vol", "", std::nullopt}, CountdownControl(checks), probes), unavailable)
        << "gone inactive after " << checks << " checks";
  }
}

TEST(StorageCapacityReadTest, UnusableFiguresMakeTheCapacityUnavailable) {
  // Zero blocks give no capacity to speak of; about 2^63 blocks of 2^12 bytes come to 2^75 bytes,
  // which no 64-bit count can hold.
  for (const VolumeBlockCounts counts : {VolumeBlockCounts{0, 0, 0, 4096}, VolumeBlockCounts{UINT64_MAX / 2, 1, 1, 4096}}) {
    StorageCapacityProbes probes = stagedProbes();
    // The same identity for every path, so that only the counts can make the read fail.
    probes.fileSystem = [counts](const std::string&) { return std::optional(FileSystemSpaceReading{{1, 1}, counts}); };
    EXPECT_EQ(readVolumeCapacity({"/vol", "", std::nullopt}, CountdownControl(), probes), StorageCapacityObservation{})
        << counts.blocks << " blocks";
  }
}

TEST(StorageCapacityReadTest, FilesShareNoBlocksOnlyWhereTheFileSystemKeepsThemApart) {
  // A missing type is answered like one that shares blocks: "no sharing" is claimed only where the
  // type is known.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases{
      {"ext4", false}, {"vfat", false}, {"tmpfs", false}, {"btrfs", true}, {"xfs", true}, {"zfs", true},
      {"fuseblk", true}, {std::nullopt, true}};
  for (const auto& [type, mayShare] : cases) {
    StorageCapacityProbes probes = stagedProbes();
    probes.fileSystemType = [type](const std::string&) { return type; };
    EXPECT_EQ(readVolumeCapacity({"/vol", "", std::nullopt}, CountdownControl(), probes).filesMayShareBlocks, mayShare)
        << type.value_or("unknown");
  }
}

TEST(StorageCapacityReadTest, ReadsTheRunningSystem) {
  const StorageCapacityObservation root = readVolumeCapacity({"/", "", std::nullopt}, CountdownControl());
  ASSERT_TRUE(root.totalCapacityBytes.has_value());
  EXPECT_LE(root.basicAvailableCapacityBytes.value_or(-1), *root.totalCapacityBytes);
  EXPECT_EQ(root.scanScope, StorageAccountingScanScope::wholeVolume);
  // /proc is a file system of its own, so it can't supply the capacity of a scan of the root.
  EXPECT_EQ(readVolumeCapacity({"/", "/proc", std::nullopt}, CountdownControl()), StorageCapacityObservation{});
}

}  // namespace
}  // namespace quorrel
