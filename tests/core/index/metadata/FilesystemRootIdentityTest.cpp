/*
 * Pins down how a filesystem root is named in text and how that text is used later. An identity is
 * built from a path, an optional stat and an optional volume, then parsed back into numbers that
 * serve as evidence when two sightings of a root are compared. The last test carries the same idea
 * to single items, whose equality, hash and metadata key must agree on what counts. The inputs are
 * made up in memory, so the expected strings and numbers can be read straight from each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/index/metadata/FilesystemItemIdentity.h"
#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"

namespace quorrel {
namespace {

// Only device, inode and mode are set, so a test built on this should not depend on other stat
// fields.
FileStat rootStat(std::uint64_t device, std::uint64_t inode) {
  FileStat stat;
  stat.device = device;
  stat.inode = inode;
  stat.mode = S_IFDIR | 0755;
  return stat;
}

TEST(FilesystemRootIdentityTest, FormsFollowWhatIsKnownAboutTheRoot) {
  const FileStat stat = rootStat(2049, 2);
  EXPECT_EQ(FilesystemRootIdentity::make("/data", &stat, "ABC-123")->rawValue(), "volume:ABC-123|root-device:2049|root-inode:2");
  // An empty volume counts as no volume: the text falls back to the device form instead of
  // starting with a bare "volume:".
  EXPECT_EQ(FilesystemRootIdentity::make("/data", &stat, "")->rawValue(), "device:2049|root-inode:2");
  EXPECT_EQ(FilesystemRootIdentity::make("/data", &stat, std::nullopt)->rawValue(), "device:2049|root-inode:2");
  // Without a stat the volume is dropped too and only the path is left. It is normalised first:
  // the double slash and "." vanish, "y/.." cancels out and the trailing slash goes, which leaves
  // /data/x/z.
  EXPECT_EQ(FilesystemRootIdentity::make("/data//x/./y/../z/", nullptr, "ABC")->rawValue(), "path:/data/x/z");

  // The largest 64-bit device number must survive writing and parsing; passing through a signed
  // type would print it as -1.
  const FileStat hugeDevice = rootStat(UINT64_MAX, 9);
  const auto identity = FilesystemRootIdentity::make("/", &hugeDevice, std::nullopt);
  EXPECT_EQ(identity->rawValue(), "device:18446744073709551615|root-inode:9");
  EXPECT_EQ(FilesystemRootIdentityEvidence::parse(identity->rawValue()).deviceID, UINT64_MAX);
}

// The middle of the path depends on where the tests are run, so only its absolute start and its
// given end are checked.
TEST(FilesystemRootIdentityTest, RelativePathFormIsResolvedAgainstTheCurrentDirectory) {
  const std::string text = FilesystemRootIdentity::make("some/dir", nullptr, std::nullopt)->rawValue();
  EXPECT_TRUE(text.starts_with("path:/")) << text;
  EXPECT_TRUE(text.ends_with("/some/dir")) << text;
}

TEST(FilesystemRootIdentityTest, IdentitiesCompareByTextAlone) {
  const FilesystemRootIdentity first("device:1|root-inode:2");
  const FilesystemRootIdentity second("device:1|root-inode:2");
  EXPECT_EQ(first, second);
  // Equal identities must hash alike, or unordered containers would miss one when looked up by the
  // other.
  EXPECT_EQ(std::hash<FilesystemRootIdentity>{}(first), std::hash<FilesystemRootIdentity>{}(second));
  EXPECT_NE(first, FilesystemRootIdentity("device:1|root-inode:3"));
}

struct ParseCase {
  std::string text;
  // The fields stand in the order device, inode, generation, volume, as the first case shows with
  // 7, 9, 3 and "ABC".
  FilesystemRootIdentityEvidence::ParsedIdentity expected;
};

TEST(FilesystemRootIdentityTest, ParsingRecoversNumbersAndIgnoresWhatItDoesNotKnow) {
  // A number counts only if its whole value can be read: "12a", " 12" and an empty value leave the
  // field unknown, while "+12" gives 12 and "-0" gives 0. One bad field does not spoil the others:
  // a device of 2^64 does not fit, yet inode 1 beside it is kept. When a key repeats, the later
  // part decides even if unreadable, so "device:5|device:x" knows no device. Only the first colon
  // splits key from value, which keeps "a:b:c" whole.
  const ParseCase cases[] = {
      {"volume:ABC|root-device:7|root-inode:9|root-generation:3", {7, 9, 3, "ABC"}},
      {"device:7|root-inode:9", {7, 9, std::nullopt, std::nullopt}},
      {"path:/Users/someone/data", {}},
      {"device:7|root-inode:12a", {7, std::nullopt, std::nullopt, std::nullopt}},
      {"device:7|root-inode: 12", {7, std::nullopt, std::nullopt, std::nullopt}},
      {"device:7|root-inode:", {7, std::nullopt, std::nullopt, std::nullopt}},
      {"device:7|root-inode:+12", {7, 12, std::nullopt, std::nullopt}},
      {"device:7|root-inode:-0", {7, 0, std::nullopt, std::nullopt}},
      {"device:7|root-inode:-1", {7, std::nullopt, std::nullopt, std::nullopt}},
      {"device:5|device:x", {}},
      {"device:18446744073709551616|root-inode:1", {std::nullopt, 1, std::nullopt, std::nullopt}},
      {"volume:|root-device:1", {1, std::nullopt, std::nullopt, std::nullopt}},
      {"volume:a:b:c||noColon|root-inode:4|", {std::nullopt, 4, std::nullopt, "a:b:c"}},
      {"", {}},
      {"|||", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(FilesystemRootIdentityEvidence::parse(text), expected) << text;
  }
}

TEST(FilesystemRootIdentityTest, EvidencePrefersFreshNumbersAndAGivenVolume) {
  const auto identity = std::make_shared<const FilesystemRootIdentity>("volume:OLD|root-device:1|root-inode:2|root-generation:5");
  const FileStat stat = rootStat(3, 4);
  const auto fresh = FilesystemRootIdentityEvidence::make(identity, &stat, "NEW");
  EXPECT_EQ(fresh.deviceID, 3U);
  EXPECT_EQ(fresh.inode, 4U);
  // The remembered generation 5 went with device 1 and inode 2, so it is not carried over to the
  // fresh numbers 3 and 4.
  EXPECT_EQ(fresh.filesystemGeneration, std::nullopt);
  EXPECT_EQ(fresh.volumeUUIDString, "NEW");
  // The evidence keeps the identity it was given, whose text still says OLD, although its own
  // fields now differ from that text.
  EXPECT_EQ(fresh.rootIdentity, identity);

  // With no stat and an empty volume, every field comes from parsing the identity's text.
  const auto remembered = FilesystemRootIdentityEvidence::make(identity, nullptr, "");
  EXPECT_EQ(remembered.deviceID, 1U);
  EXPECT_EQ(remembered.inode, 2U);
  EXPECT_EQ(remembered.filesystemGeneration, 5U);
  EXPECT_EQ(remembered.volumeUUIDString, "OLD");
}

TEST(FilesystemRootIdentityTest, CompatibilityComparesOnlyWhatBothSidesKnow) {
  const auto identity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  // All evidence made here shares one identity, so only the separate fields can decide the
  // outcome.
  auto evidence = [&](std::optional<std::uint64_t> device, std::optional<std::uint64_t> inode,
                      std::optional<std::uint64_t> generation, std::optional<std::string> volume) {
    return FilesystemRootIdentityEvidence{identity, device, inode, generation, std::move(volume)};
  };
  const auto base = evidence(1, 2, std::nullopt, std::nullopt);
  EXPECT_TRUE(base.isCompatible(evidence(1, 2, 7, "V")));
  EXPECT_FALSE(base.isCompatible(evidence(1, 3, std::nullopt, std::nullopt)));
  EXPECT_FALSE(base.isCompatible(evidence(9, 2, std::nullopt, std::nullopt)));
  // One field known to both sides and different is enough to refuse, even where device and inode
  // agree.
  EXPECT_FALSE(evidence(1, 2, 7, std::nullopt).isCompatible(evidence(1, 2, 8, std::nullopt)));
  EXPECT_FALSE(evidence(1, 2, std::nullopt, "A").isCompatible(evidence(1, 2, std::nullopt, "B")));
  // A path-form identity knows no numbers and is compatible with anything.
  const auto pathForm = FilesystemRootIdentityEvidence::make(
      std::make_shared<const FilesystemRootIdentity>("path:/data"), nullptr, std::nullopt);
  EXPECT_TRUE(pathForm.isCompatible(evidence(5, 6, 7, "X")));
  // Asked from the other side as well, since the answer must not depend on which side lacks the
  // numbers.
  EXPECT_TRUE(evidence(5, 6, 7, "X").isCompatible(pathForm));
}

TEST(FilesystemRootIdentityTest, ItemIdentitiesCompareStableNumbersOrPathAndGeneration) {
  const auto root = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  // A separate object with the same text, so items that compare their roots by pointer would fail
  // below.
  const auto sameRootText = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  const FilesystemItemIdentity stable{root, 1, 10, std::nullopt, std::nullopt, 1};
  // Path and last number differ from those of the item above, but neither counts once device and
  // inode are known.
  const FilesystemItemIdentity stableElsewhere{sameRootText, 1, 10, std::nullopt, "/other", 9};
  const FilesystemItemIdentity withGeneration{root, 1, 10, 3, std::nullopt, 1};
  const FilesystemItemIdentity byPath{root, std::nullopt, std::nullopt, std::nullopt, "/a", 1};
  const FilesystemItemIdentity byPathLater{root, std::nullopt, std::nullopt, std::nullopt, "/a", 2};
  const FilesystemItemIdentity otherRoot{std::make_shared<const FilesystemRootIdentity>("device:9|root-inode:2"), 1, 10,
                                         std::nullopt, std::nullopt, 1};
  const std::hash<FilesystemItemIdentity> hash;

  EXPECT_EQ(stable, stableElsewhere);
  // The hash must leave out whatever equality ignores: here the path, the last number and the
  // root's address.
  EXPECT_EQ(hash(stable), hash(stableElsewhere));
  EXPECT_NE(stable, withGeneration);
  EXPECT_NE(stable, byPath);
  EXPECT_NE(byPath, byPathLater);
  EXPECT_NE(stable, otherRoot);

  // The outer parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(stable.metadataKey(), (FilesystemMetadataKey{StableFilesystemItemKey{1, 10, std::nullopt}}));
  EXPECT_EQ(byPathLater.metadataKey(), (FilesystemMetadataKey{FilesystemMetadataKey::PathFallback{"/a", 2}}));
  EXPECT_NE(byPath.metadataKey(), byPathLater.metadataKey());
}

}  // namespace
}  // namespace quorrel
