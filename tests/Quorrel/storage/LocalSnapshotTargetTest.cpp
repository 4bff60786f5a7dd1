/*
 * Checks how a path, its mount point and the volume's UUID text become a snapshot target with a
 * role and a verified flag. The table passes these facts in by hand, while the last test reads the
 * mount table of the machine it runs on.
 */
#include "Quorrel/storage/LocalSnapshotTarget.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

constexpr const char* kExt4UUID = "3f1c2b4a-9d8e-4f70-8a6b-5c4d3e2f1a0b";

struct TargetCase {
  const char* path;
  // Absent when no volume is mounted for the path.
  std::optional<std::string> mountPoint;
  std::optional<std::string> uuid;
  LocalSnapshotTarget expected;
};

// The flag needs both a source volume and a parsed UUID; the rows each take one away.
TEST(LocalSnapshotTarget, IsVerifiedOnlyForAMountedSourceVolumeWithAStandardUUID) {
  const auto uuid = Uuid::fromText(kExt4UUID);
  // Expected values are mount point, UUID, role and verified. A trailing slash is dropped, and
  // without a mount point the path itself is cleaned up: in /gone/./away/.. the dot vanishes and
  // away is cancelled, leaving /gone.
  const TargetCase cases[] = {
      {"/media/alex/Photos/2024",
       "/media/alex/Photos",
       kExt4UUID,
       {"/media/alex/Photos", uuid, SnapshotVolumeRole::source, true}},
      {"/media/alex/Photos/",
       "/media/alex/Photos/",
       kExt4UUID,
       {"/media/alex/Photos", uuid, SnapshotVolumeRole::source, true}},
      // A FAT serial is no UUID: the identity stays unverified.
      {"/media/alex/CARD/DCIM",
       "/media/alex/CARD",
       "ABCD-1234",
       {"/media/alex/CARD", std::nullopt, SnapshotVolumeRole::source, false}},
      {"/srv/tmp", "/srv", std::nullopt, {"/srv", std::nullopt, SnapshotVolumeRole::source, false}},
      // The root file system is the system's own, whatever its UUID.
      {"/home/alex", "/", kExt4UUID, {"/", uuid, SnapshotVolumeRole::system, false}},
      {"/gone/./away/..", std::nullopt, std::nullopt, {"/gone", std::nullopt, SnapshotVolumeRole::unknown, false}},
  };
  for (const TargetCase& targetCase : cases) {
    EXPECT_EQ(LocalSnapshotTarget::fromVolume(targetCase.path, targetCase.mountPoint, targetCase.uuid),
              targetCase.expected)
        << targetCase.path;
  }
}

// Checks only what holds on any machine; the UUID of the root differs from one to the next.
TEST(LocalSnapshotTarget, ResolvesTheRootFromTheMountTable) {
  const LocalSnapshotTarget root = LocalSnapshotTarget::resolve("/");
  EXPECT_EQ(root.mountPoint, "/");
  EXPECT_EQ(root.volumeRole, SnapshotVolumeRole::system);
  EXPECT_FALSE(root.sourceVolumeIdentityVerified);
}

}  // namespace
}  // namespace quorrel
