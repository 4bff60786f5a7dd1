/*
 * Checks what a volume description derives from its fields: whether changes can be followed live,
 * which volume backs a root, what makes two descriptions equal, and the identity taken from a
 * UUID. The values come from one factory and need no mounted disk. Some tests then change fields
 * in place, and the answers must follow the new values or, for equality, ignore them.
 */
#include "Quorrel/access/VolumeInfo.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorrel {
namespace {

VolumeInfo localVolume(std::string type, bool isLocal = true) {
  return VolumeInfo::make("/mnt/data", ScanRootKind::volume, std::nullopt, "data", isLocal, false, false, true,
                          std::move(type), std::nullopt);
}

TEST(VolumeInfoTest, LiveUpdatesNeedALocalVolumeOfATypeNotServedFromAnotherMachine) {
  const struct {
    const char* type;
    bool isLocal;
    bool supportsLiveUpdates;
  } cases[] = {
      {"ext4", true, true},       {"apfs", true, true},        {"", true, true},
      {"smbfs", true, false},     {"SMBFS", true, false},      {"nfs4", true, false},
      {"fuse.sshfs", true, false}, {"cifs", true, false},      {"ext4", false, false},
  };
  // Both conditions must hold: "ext4" marked remote fails on the flag, "smbfs" marked local fails
  // on its type. Letter case does not matter, and variants such as "nfs4" and "fuse.sshfs" are
  // refused too.
  for (const auto& testCase : cases) {
    EXPECT_EQ(localVolume(testCase.type, testCase.isLocal).supportsLiveUpdates(), testCase.supportsLiveUpdates)
        << testCase.type << (testCase.isLocal ? " local" : " remote");
  }
  for (const char* name : {"smbfs", "nfs", "afpfs", "webdav", "ftp", "sshfs", "macfuse", "osxfuse", "fusefs"}) {
    EXPECT_TRUE(VolumeInfo::networkFilesystemTypes().contains(name)) << name;
  }
}

TEST(VolumeInfoTest, IsNamedByItsRootAloneAndAVolumeBacksItself) {
  const VolumeInfo volume = localVolume("ext4");
  EXPECT_EQ(volume.backingVolumeURL, "/mnt/data");
  const VolumeInfo folder = VolumeInfo::make("/mnt/data/photos", ScanRootKind::directory, std::nullopt, "photos",
                                             true, false, false, true, "ext4", std::nullopt);
  // A directory gets no guessed backing volume, while a root of kind volume falls back to its own
  // path.
  EXPECT_EQ(folder.backingVolumeURL, std::nullopt);
  const VolumeInfo given = VolumeInfo::make("/mnt/data/photos", ScanRootKind::directory, "/mnt/data", "photos", true,
                                            false, false, true, "ext4", std::nullopt);
  EXPECT_EQ(given.backingVolumeURL, "/mnt/data");

  VolumeInfo renamed = volume;
  renamed.name = "Other";
  renamed.fileSystemType = "nfs4";
  renamed.isReadOnly = true;
  EXPECT_EQ(renamed, volume);
  // Equal values must also hash alike, or the set could keep both.
  EXPECT_EQ(std::unordered_set<VolumeInfo>({volume, renamed}).size(), 1U);
  EXPECT_NE(folder, volume);
}

TEST(VolumeInfoTest, ResourceIdentityComesFromTheUUID) {
  VolumeInfo volume = localVolume("ext4");
  EXPECT_EQ(volume.resourceIdentity(), std::nullopt);
  volume.volumeUUID = "1234-ABCD";
  EXPECT_EQ(volume.resourceIdentity(), "volume:1234-ABCD");
}

}  // namespace
}  // namespace quorrel
