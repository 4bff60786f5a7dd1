/*
 * Pins down the saved scan's value types without touching a file: how a node is normalised when
 * made, how a policy derives its limits, what equality covers and what an imported document
 * refuses. SavedScanNode::make and SavedScanImportPolicy::make adjust their input, whereas filling
 * the fields directly keeps it as given, and the tests use both ways on purpose. Only the last
 * test passes through the codec, to obtain an imported document.
 */
#include <gtest/gtest.h>

#include "core/documents/savedscan/ImportedSavedScanDocument.h"
#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "core/documents/savedscan/SavedScanNode.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"

namespace quorrel {
namespace {

using testing::fileNode;
using testing::folderNode;
using testing::moment;
using testing::sampleDocument;

TEST(SavedScanNode, MakeClampsANegativeFileCountAndSortsChildrenStably) {
  SavedScanNode firstB = fileNode("b", 1);
  SavedScanNode secondB = fileNode("b", 2);
  // The -7 is the size and the -5 the file count. Only the count is raised to 0; a negative size
  // stays, so that validation can still report it.
  const SavedScanNode node = SavedScanNode::make(NodeName("dir"), NodeKind::directory, -7, moment(5), -5,
                                                 {firstB, fileNode("a"), secondB, fileNode("c")});
  EXPECT_EQ(node.fileCount, 0);
  EXPECT_EQ(node.sizeBytes, -7) << "the size is kept as given";
  ASSERT_EQ(node.childCount(), 4u);
  EXPECT_EQ(node.children[0].name, "a");
  // The two children named "b" differ in size, 1 and 2, which makes their order visible. Equal
  // names keep the order given, and make drops neither.
  EXPECT_EQ(node.children[1], firstB);
  EXPECT_EQ(node.children[2], secondB);
  EXPECT_EQ(node.children[3].name, "c");
}

TEST(SavedScanNode, ChildrenSortByBytesAsTheIndexDoes) {
  // "Z" (0x5A) before "a", and a name that is not UTF-8 after every ASCII one.
  const SavedScanNode node =
      SavedScanNode::make(NodeName("dir"), NodeKind::directory, 0, moment(5), 0, {fileNode("\xFF"), fileNode("a"), fileNode("Z")});
  EXPECT_EQ(node.children[0].name, "Z");
  EXPECT_EQ(node.children[1].name, "a");
  // Bytes must compare as unsigned: as a signed char 0xFF is -1 and would sort first.
  EXPECT_EQ(node.children[2].name, "\xFF");
}

TEST(SavedScanImportPolicy, NegativeLimitsBecomeZeroAndTheDefaultIsTheAppsPolicy) {
  EXPECT_EQ(SavedScanImportPolicy::make(-1, -1, -1), (SavedScanImportPolicy{0, 0, 0}));
  EXPECT_EQ(SavedScanImportPolicy::defaultPolicy(), (SavedScanImportPolicy{67'108'864, 2'000'000, 1024}));
  EXPECT_EQ(SavedScanImportPolicy::kDefaultMaximumNodeCount, 2'000'000);

  struct Case {
    std::int64_t maximumDepth, nesting, exportDepth;
  };
  // The nesting limit is the smaller of the depth and 512. A tree t deep needs 2t + 1 levels of
  // text, so the export depth is (nesting - 1) / 2, rounded down and never below 0: 40 gives 19,
  // and 2 gives 0.
  for (const Case& c : {Case{1024, 512, 255}, Case{512, 512, 255}, Case{40, 40, 19}, Case{3, 3, 1}, Case{2, 2, 0},
                        Case{1, 1, 0}, Case{0, 0, 0}, Case{-5, -5, 0}}) {
    // Filled in directly, since make would turn the -5 into 0 before the derived limits saw it.
    const SavedScanImportPolicy policy{0, 0, c.maximumDepth};
    EXPECT_EQ(policy.textNestingLimit(), c.nesting) << c.maximumDepth;
    EXPECT_EQ(policy.exportTreeDepthLimit(), c.exportDepth) << c.maximumDepth;
  }
}

TEST(SavedScanDocument, EqualityComparesEveryFieldAndTheOrderOfChildren) {
  const SavedScanDocument document = sampleDocument();
  EXPECT_EQ(document, sampleDocument());

  SavedScanDocument reordered = document;
  // The same children in another order make a different document.
  std::swap(reordered.root.children[0], reordered.root.children[1]);
  EXPECT_NE(reordered, document);

  SavedScanDocument withAccounting = document;
  withAccounting.storageAccounting = StorageAccountingResult{};
  EXPECT_NE(withAccounting, document) << "an absent accounting never equals a present one";

  SavedScanDocument later = document;
  // A single nanosecond counts, so times are compared at full precision.
  later.capturedAt += std::chrono::nanoseconds(1);
  EXPECT_NE(later, document);
}

TEST(ImportedSavedScanDocument, IsReadOnlyAndRefusesEveryOperation) {
  auto imported = SavedScanDocumentCodec::decodeImported(*SavedScanDocumentCodec::encode(sampleDocument(),
                                                                                         SavedScanImportPolicy::defaultPolicy()),
                                                         SavedScanImportPolicy::defaultPolicy());
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_TRUE(imported->isReadOnly());
  for (SavedScanImportedOperation operation : allCases<SavedScanImportedOperation>()) {
    const auto refused = imported->refuse(operation);
    ASSERT_FALSE(refused);
    // The error keeps the operation that was refused, while its code text is the same for all of
    // them.
    EXPECT_EQ(refused.error(), SavedScanImportError{operation});
    EXPECT_EQ(refused.error().codeText(), "read_only_imported_scan");
  }
  EXPECT_EQ(rawValue(SavedScanImportedOperation::quickLook), "quick_look");
}

}  // namespace
}  // namespace quorrel
