/*
 * Scans a directory of awkward names, saves the result, opens it again and compares the trees.
 * scan() passes the scanner's events to a builder by hand, SavedScanDocument::make turns the index
 * into a document, and the codec writes and imports it under one policy. The last comparison goes
 * back to index nodes through indexTree(), so the conversions are covered as well as the file
 * format.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/scanner/Scanner.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"
#include "tests/core/scanner/ScannerTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

// A real scan saved to a file and opened again gives back the same tree, odd names included.

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// Events are applied in the order they were drained, so records and directory completions reach
// the builder as the scanner sent them. The root's identity is read with lstat up front, because
// the builder takes it before any record arrives.
IndexNode scan(const std::string& root) {
  struct stat rootStat {};
  EXPECT_EQ(lstat(root.c_str(), &rootStat), 0);
  ScanBuilder builder(root, std::nullopt, nullptr, HardlinkID::fromStat(rootStat),
                      FilesystemMetadataCapturePolicy::disabled());
  const Scanner scanner(root, {}, {}, std::nullopt, FilesystemMetadataCapturePolicy::disabled(), 0);
  for (ScanEvent& event : testing::drain(scanner).events) {
    if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
      for (ScanRecord& record : *records) {
        builder.insert(record.path, record.logicalSize(), record.mtime, record.kind, std::move(record.metadata),
                       record.hardlink, record.metadataCaptureDisposition, record.fileLinkMultiplicity());
      }
    } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
      for (const ScanDirectoryCompletion& completion : *completions) {
        builder.completeDirectory(completion.path, completion.filesystemIdentity);
      }
    }
  }
  return builder.finalize().root;
}

// Name, kind, size, date and file count of every node, and the same children by name.
void expectSameTree(IndexNodeView expected, IndexNodeView actual, const std::string& path) {
  EXPECT_EQ(actual.name(), expected.name()) << path;
  EXPECT_EQ(actual.kind(), expected.kind()) << path;
  EXPECT_EQ(actual.size(), expected.size()) << path;
  EXPECT_EQ(actual.mtime(), expected.mtime()) << path;
  EXPECT_EQ(actual.fileCount(), expected.fileCount()) << path;
  // Children are paired by position, so both trees must list them in the same order. This ASSERT
  // returns from the current call alone and keeps the loop from indexing past a shorter list.
  ASSERT_EQ(actual.children().size(), expected.children().size()) << path;
  for (std::size_t index = 0; index < expected.children().size(); ++index) {
    const IndexNodeView child = expected.children()[index];
    expectSameTree(child, actual.children()[index], path + "/" + std::string(child.name()));
  }
}

TEST(SavedScanRoundTrip, AScannedTreeWithOddNamesComesBackTheSame) {
  TemporaryDirectory root;
  ASSERT_EQ(mkdir((root / "folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root / "folder/empty").c_str(), 0755), 0);
  root.writeFile("name\nwith newline", std::string(10, 'x'));
  // The same visible name twice: here with the lone byte 0xE9, which is not valid UTF-8, and next
  // in its two-byte UTF-8 form. They must stay two entries.
  root.writeFile("caf\xE9 not UTF-8", std::string(20, 'x'));
  root.writeFile("caf\xC3\xA9 UTF-8", std::string(30, 'x'));
  root.writeFile("quote \" backslash \\ tab \t", std::string(40, 'x'));
  root.writeFile(std::string(255, 'n'), std::string(50, 'x'));
  root.writeFile("folder/\x01\x1F control", std::string(4096, 'x'));
  ASSERT_EQ(symlink("/nowhere", (root / "folder/link").c_str()), 0);
  const IndexNode tree = scan(root.path());
  // Five files in the root, one in folder and the symlink make 7; the two directories do not
  // count.
  ASSERT_EQ(tree.fileCount(), 7);

  const auto policy = SavedScanImportPolicy::defaultPolicy();
  const SavedScanExportSnapshot snapshot{testing::moment(1'750'000'000, 123'456'789),
                                         {ScanRootKind::directory, "quorrel-\xFF"},
                                         tree,
                                         ScanCoverageSnapshot({}),
                                         std::nullopt};
  auto document = SavedScanDocument::make(snapshot, policy);
  ASSERT_TRUE(document) << document.error().message();
  TemporaryDirectory saved;
  ASSERT_TRUE(SavedScanDocumentCodec::write(*document, saved / "scan.quorrelscan", policy));

  auto opened = SavedScanDocumentCodec::importDocument(saved / "scan.quorrelscan", policy);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->document(), *document);
  // The label ends in 0xFF, a byte UTF-8 never uses, so this shows that raw bytes survive the
  // file.
  EXPECT_EQ(opened->document().sourceRoot.label, "quorrel-\xFF");
  expectSameTree(tree, opened->document().root.indexTree(), root.path());
}

}  // namespace
}  // namespace quorrel
