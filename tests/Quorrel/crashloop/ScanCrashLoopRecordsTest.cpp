/*
 * Checks the rules that turn raw keys, roots, labels, error messages and paths into values fit for
 * a crash-loop record. The functions under test are called directly with literal input, without a
 * store, a file or a queue. Limits are counted in bytes, and most tables hold a value at the limit
 * next to one just past it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"

namespace quorrel {
namespace {

TEST(ScanCrashLoopRecordsTest, TargetsKeepTheBoundsOfKeyAndRoot) {
  struct Case {
    std::string key;
    std::string root;
    bool valid;
  };
  // A key has 1 to 512 bytes. A root is absolute and has at most 4096 bytes, so the slash plus
  // 4095 letters passes and one letter more fails.
  for (const Case& c : {Case{std::string(512, 'k'), "/data", true}, Case{std::string(513, 'k'), "/data", false},
                        Case{"", "/data", false}, Case{"key", "/", true}, Case{"key", "data/folder", false},
                        Case{"key", "/" + std::string(4095, 'r'), true},
                        Case{"key", "/" + std::string(4096, 'r'), false}}) {
    const auto target = ScanCrashLoopTarget::make(c.key, c.root, "Data");
    EXPECT_EQ(target.has_value(), c.valid) << c.key.size() << " byte key, root of " << c.root.size() << " bytes";
    if (target) {
      EXPECT_TRUE(target->isValid());
    }
  }
  // make() cleans the label itself, so a caller may pass it raw.
  EXPECT_EQ(ScanCrashLoopTarget::make("key", "/data", "  Data\n")->displayLabel, "Data");
}

TEST(ScanCrashLoopRecordsTest, LabelsAreOneTrimmedLineCutBetweenWholeCharacters) {
  const std::string twoByteLetter = "\xC3\xA9";  // é
  std::string twoHundredLetters;
  for (int index = 0; index < 200; ++index) {
    twoHundredLetters += twoByteLetter;
  }
  // 255 ASCII bytes, then "e" with a combining acute and a combining grave: a 5-byte cluster.
  const std::string clusterAtTheEdge = std::string(255, 'a') + "e\xCC\x81\xCC\x80";
  struct Case {
    std::string label;
    std::string cleaned;
  };
  // A label of white space alone gets a fallback text, and U+3000 and U+00A0 count as white space
  // too. The 200 two-byte letters make 400 bytes, of which 256 bytes, or 128 whole letters, are
  // kept.
  for (const Case& c : {Case{" \n\t\r\u3000 ", "Previously scanned location"},
                        Case{"Backup\nDisk", "Backup Disk"}, Case{"\u00A0Media\r\n", "Media"},
                        Case{std::string(300, 'a'), std::string(256, 'a')},
                        Case{twoHundredLetters, twoHundredLetters.substr(0, 256)},
                        Case{clusterAtTheEdge, std::string(255, 'a')}}) {
    EXPECT_EQ(sanitizedDisplayLabel(c.label), c.cleaned) << c.label;
  }
}

TEST(ScanCrashLoopRecordsTest, ErrorMessagesAreOneLineOrNothing) {
  EXPECT_EQ(sanitizedErrorMessage(std::nullopt), std::nullopt);
  // A blank message becomes no message, not an empty string, so a record never has to tell the two
  // apart.
  EXPECT_EQ(sanitizedErrorMessage(" \n \r\n "), std::nullopt);
  EXPECT_EQ(sanitizedErrorMessage("  Permission\ndenied "), "Permission denied");
  EXPECT_EQ(sanitizedErrorMessage(std::string(600, 'x')), std::string(512, 'x'));
}

TEST(ScanCrashLoopRecordsTest, ObservedPathsAreKeptOnlyInsideTheirRoot) {
  struct Case {
    std::optional<std::string> path;
    std::string root;
    bool kept;
  };
  // Containment goes by whole path components: "/Volumes/DataX/file" starts with the text
  // "/Volumes/Data" but lies outside it. A slash at the end of the root changes nothing. The last
  // path lies inside "/" but has 4097 bytes, one more than the longest root allowed above.
  for (const Case& c : {Case{"/Volumes/Data", "/Volumes/Data", true}, Case{"/Volumes/Data/a/b", "/Volumes/Data", true},
                        Case{"/Volumes/DataX/file", "/Volumes/Data", false},
                        Case{"/Volumes/Other", "/Volumes/Data", false}, Case{"/Volumes/Data/a", "/Volumes/Data/", true},
                        Case{"/anything/at/all", "/", true}, Case{"", "/", false}, Case{std::nullopt, "/", false},
                        Case{"/" + std::string(4096, 'p'), "/", false}}) {
    EXPECT_EQ(sanitizedObservedPath(c.path, c.root), c.kept ? c.path : std::nullopt)
        << c.path.value_or("(none)") << " in " << c.root;
  }
}

TEST(ScanCrashLoopRecordsTest, KindsReadOnlyTheirStoredNames) {
  // The stored name is "manual_full"; the spelling of the enumerator is not accepted in its place.
  EXPECT_EQ(fromRawValue<ScanCrashLoopScanKind>("manual_full"), ScanCrashLoopScanKind::manualFull);
  EXPECT_EQ(fromRawValue<ScanCrashLoopScanKind>("manualFull"), std::nullopt);
}

}  // namespace
}  // namespace quorrel
