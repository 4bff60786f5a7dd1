/*
 * Builds a saved scan filled with private text and checks that its summary keeps the figures while
 * the encoded bytes hold none of the listed fragments. The helpers give the document a tree,
 * coverage read from a test data file and a storage accounting; the tests take it through
 * summary(), encode() and write() and compare the results with each other. Export times are passed
 * in rather than read from a clock, so outputs can be compared byte for byte.
 */
#include "core/documents/savedscan/SavedScanRedactedSummaryExporter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json/JsonText.h"
#include "tests/core/TestDataFile.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::fileNode;
using testing::folderNode;
using testing::moment;

// Parsing runs with exceptions turned off, so malformed JSON yields a discarded value instead of a
// throw. EXPECT is used because ASSERT needs a void function; on failure the test is marked failed
// and goes on with an empty snapshot.
ScanCoverageSnapshot fullCoverage() {
  auto parsed = nlohmann::json::parse(testDataText("coverage/full-scan-coverage-snapshot.json"), nullptr, false);
  auto snapshot = ScanCoverageSnapshot::fromJson(parsed);
  EXPECT_TRUE(snapshot);
  return snapshot.value_or(ScanCoverageSnapshot({}));
}

// Title and detail carry private text on purpose: the summary keeps a known code and the amount,
// and the leak test searches the encoded bytes for both words.
StorageAccountingEvidence evidence(std::string code, std::optional<std::int64_t> amount = std::nullopt) {
  return {std::move(code), StorageAccountingEvidenceLevel::caution, "Title naming /home/ann/secret",
          "Detail naming Holiday Photos", amount};
}

// basicFreeBytes is left unset while estimatedPurgeableBytes is 0, so the tests can tell an
// unknown figure from a known zero.
StorageAccountingResult accounting() {
  StorageAccountingResult result;
  result.scanScope = StorageAccountingScanScope::subtree;
  result.totalCapacityBytes = 1'000'000;
  result.indexedAllocatedBytes = 400'000;
  result.estimatedPurgeableBytes = 0;
  result.opportunisticAvailableBytes = 500'000;
  result.systemSharedOrUnexplainedBytes = 7;
  result.consistency = StorageAccountingConsistency::consistent;
  result.completeness = StorageAccountingCompleteness::partial;
  result.provenance = {StorageEnumerationCoverage::partial, StoragePhysicalAttribution::mayContainSharedExtentOverlap,
                       StorageAccountingConsistency::consistent, StorageReclaimEstimate::unknown};
  // The second code is itself a path, so copying codes without checking them would leak it.
  result.evidence = {evidence("nonzero_excluded_count", 4096), evidence("/home/ann/secret")};
  return result;
}

// A document full of what must not leave: paths, names (one not UTF-8), a label, patterns.
SavedScanDocument sensitiveDocument() {
  // folderNode adds the sizes up: 500 + 900 + 3 = 1403 bytes in 3 files, with 3 entries directly
  // under the root.
  SavedScanDocument document = testing::documentWithRoot(folderNode(
      "/home/ann/Projects",
      {fileNode("tax-return-2026.pdf", 500), folderNode("Holiday Photos", {fileNode("beach\xE9.jpg", 900)}),
       fileNode("notes.txt", 3)}));
  document.sourceRoot.label = "Ann's Secret Projects";
  document.coverage = fullCoverage();
  document.storageAccounting = accounting();
  return document;
}

SavedScanRedactedSummary summaryOf(const SavedScanDocument& document, Timestamp exportedAt = moment(1'800'000'000)) {
  return SavedScanRedactedSummaryExporter::summary(document, exportedAt);
}

TEST(SavedScanRedactedSummary, KeepsTotalsCountsAndFiguresUnchanged) {
  const SavedScanDocument document = sensitiveDocument();
  const SavedScanRedactedSummary summary = summaryOf(document, moment(1'800'000'000, 5));
  EXPECT_EQ(summary.schemaVersion, 1);
  EXPECT_EQ(summary.formatIdentifier, "com.norrick.Quorrel.redacted-scan-summary");
  EXPECT_EQ(summary.exportedAt, moment(1'800'000'000, 5));
  EXPECT_EQ(summary.capturedAt, document.capturedAt);
  EXPECT_EQ(summary.sourceRoot.kind, ScanRootKind::directory);
  // The two threes are different figures that happen to agree: 3 files at any depth, and 2 files
  // plus 1 folder at the top level.
  EXPECT_EQ(summary.scan, (RedactedScan{NodeKind::directory, 1403, 3, 3}));

  const RedactedCoverage& coverage = summary.coverage;
  EXPECT_EQ(coverage.source, ScanCoverageSource::fullRecovery);
  EXPECT_EQ(coverage.outcome, ScanCoverageOutcome::partial);
  EXPECT_EQ(coverage.filesSeen, 182344);
  EXPECT_EQ(coverage.excludedCount, 12);
  EXPECT_EQ(coverage.unreadableCount, 3);
  EXPECT_EQ(coverage.mountBoundaryCount, 2);
  EXPECT_EQ(coverage.identityUnavailableBoundaryCount, 1);
  EXPECT_EQ(coverage.accessScope, ScanAccessScope::directSelectedDirectory);
  EXPECT_EQ(coverage.filesystemReadability, ScanFilesystemReadability::partiallyReadable);
  EXPECT_EQ(coverage.metadataCoverage, document.coverage.metadataCoverage());
  EXPECT_EQ(coverage.completedAt, document.coverage.completedAt());
  EXPECT_EQ(coverage.publishedVersion, 418U);

  ASSERT_TRUE(summary.storageAccounting);
  const RedactedStorageAccounting& storage = *summary.storageAccounting;
  const StorageAccountingResult source = accounting();
  EXPECT_EQ(storage.scanScope, source.scanScope);
  EXPECT_EQ(storage.totalCapacityBytes, source.totalCapacityBytes);
  EXPECT_EQ(storage.basicFreeBytes, std::nullopt);
  EXPECT_EQ(storage.estimatedPurgeableBytes, 0);
  EXPECT_EQ(storage.systemSharedOrUnexplainedBytes, 7);
  EXPECT_EQ(storage.provenance, source.provenance);
  // The unrecognized line is replaced, not dropped: it keeps its place, its level and its missing
  // amount under a fixed code.
  EXPECT_EQ(storage.evidence,
            (std::vector<RedactedStorageEvidence>{
                {"nonzero_excluded_count", StorageAccountingEvidenceLevel::caution, 4096},
                {"unrecognized_storage_evidence", StorageAccountingEvidenceLevel::caution, std::nullopt}}));
  EXPECT_EQ(summary.redaction.level, "summary");
  EXPECT_EQ(summary.redaction.omittedSensitiveFields,
            (std::vector<std::string>{"paths", "filenames", "source_root_label", "exclusion_patterns",
                                      "unreadable_paths", "access_preflight_paths"}));
}

TEST(SavedScanRedactedSummary, EncodedBytesCarryNoPathNameLabelOrPattern) {
  const std::string bytes = SavedScanRedactedSummaryExporter::encode(sensitiveDocument(), moment(1'800'000'000));
  // The whole text is searched, so a match in a key or inside a longer word counts too. A raw 0xE9
  // byte shows only an unescaped copy of the odd file name; "beach" catches the name however that
  // byte is written. E621E1F8 is the start of the document's identifier set by documentWithRoot.
  for (const char* secret :
       {"/home", "/root", "ann", "bob", "Projects", "tax-return", "Holiday", "beach", "\xE9", "notes", "Secret",
        "node_modules", "gone.lock", ".gvfs", "backup", "*.iso", "Other mounted volumes", "scan_cancelled",
        "cancelled before", "Title", "Detail", "E621E1F8", "0F5C2B1A", "currentPath"}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << bytes;
  }
}

TEST(SavedScanRedactedSummary, AbsentValuesLeaveTheirKeysOut) {
  // documentWithRoot supplies empty coverage and no storage accounting, so the optional parts are
  // absent without further setup. Its sourceRoot kind is still directory although the root node is
  // a file, so the rootKind expected below comes from the node.
  SavedScanDocument bare = testing::documentWithRoot(fileNode("/only-a-file", 0));
  const std::string bytes = SavedScanRedactedSummaryExporter::encode(bare, Timestamp{});
  const nlohmann::json json = nlohmann::json::parse(bytes);
  EXPECT_FALSE(json.contains("storageAccounting"));
  for (const char* key : {"filesSeen", "excludedCount", "unreadableCount", "completedAt"}) {
    EXPECT_FALSE(json["coverage"].contains(key)) << key;
  }
  EXPECT_EQ(json["scan"]["topLevelItemCount"], 0);
  EXPECT_EQ(json["scan"]["rootKind"], "file");

  // A default accounting has no evidence, yet the list must still be written, as an empty array;
  // an unset figure loses its key instead.
  StorageAccountingResult noEvidence;
  bare.storageAccounting = noEvidence;
  const nlohmann::json withAccounting = nlohmann::json::parse(SavedScanRedactedSummaryExporter::encode(bare, {}));
  EXPECT_EQ(withAccounting["storageAccounting"]["evidence"], nlohmann::json::array());
  EXPECT_FALSE(withAccounting["storageAccounting"].contains("basicFreeBytes"));
}

TEST(SavedScanRedactedSummary, EncodingIsCompactSortedAndStable) {
  const SavedScanDocument document = sensitiveDocument();
  const std::string bytes = SavedScanRedactedSummaryExporter::encode(document, moment(1'800'000'000));
  // Holds only while no string value in the summary contains a space, since the search does not
  // tell values from formatting.
  EXPECT_EQ(bytes.find_first_of(" \n"), std::string::npos);
  EXPECT_TRUE(bytes.starts_with("{\"capturedAt\":"));
  const std::vector<std::string> topLevel{"capturedAt", "coverage", "exportedAt", "formatIdentifier", "redaction",
                                          "scan", "schemaVersion", "sourceRoot", "storageAccounting"};
  std::vector<std::string> keys;
  const nlohmann::json parsed = nlohmann::json::parse(bytes);
  // nlohmann::json keeps object keys sorted, so the expected list has to be alphabetical.
  for (const auto& [key, value] : parsed.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, topLevel);

  // Decoding and encoding again gives the same bytes.
  auto decoded = SavedScanRedactedSummary::fromJson(nlohmann::json::parse(bytes));
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(*decoded, summaryOf(document));
  EXPECT_EQ(jsonText(decoded->toJson()), bytes);

  // Two exports differ only in their time.
  auto later = SavedScanRedactedSummaryExporter::encode(document, moment(1'800'000'060));
  nlohmann::json first = nlohmann::json::parse(bytes);
  nlohmann::json second = nlohmann::json::parse(later);
  EXPECT_NE(first["exportedAt"], second["exportedAt"]);
  first.erase("exportedAt");
  second.erase("exportedAt");
  EXPECT_EQ(first, second);
}

TEST(SavedScanRedactedSummary, OnlyTheAccountingsOwnEvidenceCodesAreKept) {
  // Many rejected entries sit close to accepted ones: capitals fail, mount_boundary_count passes
  // but not with nonzero_ or unknown_ in front, and a known prefix and suffix with nothing between
  // them, as in nonzero__count, are not enough.
  const struct {
    const char* code;
    bool kept;
  } cases[] = {
      {"negative_total_capacity", true},
      {"apfs_aggregate_accounting", true},
      {"scan_outcome_unknown", true},
      {"mount_boundary_count", true},
      {"scan_scope_subtree", true},
      {"unknown_excluded_count", true},
      {"invalid_undescribed_exclusion_rule_count", true},
      {"nonzero_filesystem_identity_unavailable_boundary_count", true},
      {"nonzero_unreadable_count", true},
      {"Nonzero_unreadable_count", false},
      {"SCAN_PARTIAL", false},
      {"nonzero_mount_boundary_count", false},
      {"unknown_mount_boundary_count", false},
      {"nonzero__count", false},
      {"nonzero_count", false},
      {"other_unreadable_count", false},
      {"", false},
      {"/home/ann", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RedactedStorageAccounting::isRecognizedEvidenceCode(c.code), c.kept) << c.code;
  }
  StorageAccountingResult result;
  for (const auto& c : cases) {
    result.evidence.push_back(evidence(c.code, 1));
  }
  // All 18 lines come back in order, 9 under their own code and 9 under the replacement. The
  // amount of 1 survives in both groups.
  const RedactedStorageAccounting redacted = RedactedStorageAccounting::make(result);
  ASSERT_EQ(redacted.evidence.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(redacted.evidence[i].code, cases[i].kept ? cases[i].code : "unrecognized_storage_evidence");
    EXPECT_EQ(redacted.evidence[i].amountBytes, 1);
  }
}

TEST(SavedScanRedactedSummary, WritesAtomicallyAndCreatesNoFolder) {
  testing::TemporaryDirectory folder;
  const SavedScanDocument document = sensitiveDocument();
  const std::string target = folder / "summary.json";
  ASSERT_TRUE(SavedScanRedactedSummaryExporter::write(document, target, moment(5)));
  std::stringstream text;
  text << std::ifstream(target).rdbuf();
  EXPECT_EQ(text.str(), SavedScanRedactedSummaryExporter::encode(document, moment(5)));

  auto failed = SavedScanRedactedSummaryExporter::write(document, folder / "missing/summary.json", moment(5));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().errorNumber, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  // A single entry means summary.json alone: neither the successful nor the failed write left a
  // temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace quorrel
