/*
 * Pins down the pure naming rules of the baseline store, none of which need a disk. A scanned root
 * becomes a location key, the key becomes a folder name, and a creation time becomes the stamp
 * that starts a file name. Stored scans are found again through these names, so a changed
 * expectation here means existing files would no longer be matched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Quorrel/savedscans/BaselineStore.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kUuid = "3F1C6A2E-0B7D-4E59-9C1A-5D8E2F4B6C70";
// SHA-256 of "/Volumes/Data/Photos".
constexpr std::string_view kPhotosDigest = "721d165f46635a38ddd69e29aebab2109deae14d7dd6980257413292a4e3a351";

// The UUID alone stands for a root that is the volume's own root, after both paths are
// standardized. A folder further down adds a digest of its path, so two folders on one volume get
// different keys.
TEST(BaselineStoreNaming, KeysAVolumeByItsUuidAndAFolderByUuidAndPathDigest) {
  EXPECT_EQ(BaselineStore::locationKey("/Volumes/Data", kUuid, "/Volumes/Data/"), "uuid:" + std::string(kUuid));
  EXPECT_EQ(BaselineStore::locationKey("/mnt/other/", kUuid, "/mnt/./other"), "uuid:" + std::string(kUuid))
      << "whatever the mount point, once standardized";

  const std::string folder = BaselineStore::locationKey("/Volumes/Data/Photos", kUuid, "/Volumes/Data");
  EXPECT_EQ(folder, "uuid:" + std::string(kUuid) + "|root-sha256:" + std::string(kPhotosDigest));
  // The doubled slash and the trailing "/." vanish before hashing, which is why the digest equals
  // the one of the plain path.
  EXPECT_EQ(BaselineStore::locationKey("/Volumes/Data//Photos/.", kUuid, std::nullopt), folder)
      << "no volume root: still a folder on the volume";
  EXPECT_NE(BaselineStore::locationKey("/Volumes/Data/Pictures", kUuid, "/Volumes/Data"), folder)
      << "a moved folder is another location";
}

// Standardizing drops the trailing slash and "." parts, but "/" has to keep its only slash.
TEST(BaselineStoreNaming, KeysARootWithoutUuidByItsStandardizedPath) {
  EXPECT_EQ(BaselineStore::locationKey("/Users/a/Photos/", std::nullopt, std::nullopt), "path:/Users/a/Photos");
  EXPECT_EQ(BaselineStore::locationKey("/Users/a/./Photos", "", "/"), "path:/Users/a/Photos");
  EXPECT_EQ(BaselineStore::locationKey("/", std::nullopt, "/"), "path:/");
}

// Each replaced character yields one underscore and runs are not shortened: ":/:/" gives four. The
// mapping loses information, so a key cannot be recovered from its folder name.
TEST(BaselineStoreNaming, FolderNamesKeepOnlyLettersNumbersDashesAndUnderscores) {
  struct Case {
    std::string_view key;
    std::string_view folder;
  };
  const Case cases[] = {
      {"uuid:3F1C6A2E-0B7D", "uuid_3F1C6A2E-0B7D"},
      {"path:/Users/a/Photos", "path__Users_a_Photos"},
      {"path:/", "path__"},
      {":/:/", "____"},
      {"", "_"},
      {"path:/a/b", "path__a_b"},
      {"path:/a_b", "path__a_b"},  // two keys, one folder: the loader tells them apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaselineStore::locationDirectoryName(c.key), c.folder) << c.key;
  }
}

// The fixed width makes name order equal time order. 1500 ns are 1.5 microseconds and give 2,
// while 1499 ns give 1. Times before the epoch have no negative form and all become zeros.
TEST(BaselineStoreNaming, StampsAreMicrosecondsInTwentyOneDigits) {
  const Timestamp epoch{};
  EXPECT_EQ(BaselineStore::fileStamp(epoch + 1s), "000000000000001000000");
  EXPECT_EQ(BaselineStore::fileStamp(epoch + 1500ns), "000000000000000000002") << "halves round away from zero";
  EXPECT_EQ(BaselineStore::fileStamp(epoch + 1499ns), "000000000000000000001");
  EXPECT_EQ(BaselineStore::fileStamp(epoch - 1s), "000000000000000000000");
  EXPECT_EQ(BaselineStore::fileStamp(epoch + 1'765'000'000s), "000001765000000000000");
}

// The accepted form is exactly 21 digits, optionally one "_" with at least three digits, then
// `.qrbase` and nothing after it. A leading dot or `.tmp` marks an unfinished file and is refused.
TEST(BaselineStoreNaming, RecognisesBaselineFileNames) {
  const std::string stamp = "000001765000000000000";
  struct Case {
    std::string name;
    bool isBaseline;
  };
  const Case cases[] = {
      {stamp + ".qrbase", true},
      {stamp + "_001.qrbase", true},
      {stamp + "_1000.qrbase", true},
      {std::string(21, '9') + ".qrbase", true},  // beyond 64 bits, still a name of the form
      {stamp.substr(1) + ".qrbase", false},       // 20 digits
      {stamp + "_01.qrbase", false},
      {stamp + "_001_002.qrbase", false},
      {stamp + "_.qrbase", false},
      {stamp + ".qrbase.tmp", false},
      {"." + stamp + ".qrbase", false},
      {"00000176500000000000x.qrbase", false},
      {stamp, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaselineStore::isBaselineFileName(c.name), c.isBaseline) << c.name;
  }
}

}  // namespace
}  // namespace quorrel
