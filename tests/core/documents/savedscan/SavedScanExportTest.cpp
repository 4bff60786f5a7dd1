/*
 * Builds scan trees by hand, turns them into saved-scan documents, and checks what export accepts,
 * what text it gives and what it leaves on disk. Data runs from an IndexNode tree through
 * snapshotOf to validate or SavedScanDocument::make, then to encode or write, and back through
 * decode or importDocument for comparison. Several limits are tried at the last accepted value and
 * one step beyond, and the error is compared together with the limit it carries. The read-back
 * check is also called directly, on text written without validation. Tests that write files use a
 * temporary folder of their own, and the last one also holds permits of the shared executor while
 * it writes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "core/documents/savedscan/SavedScanDocumentReader.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Error = SavedScanDocumentValidationError;
using testing::indexChain;
using testing::moment;
using testing::roomyPolicy;
using testing::contentsOf;
using testing::TemporaryDirectory;

// Takes the tree by value and moves it on, so a caller that passes a named tree keeps its own and
// can use it again. The capture time is fixed, the coverage is empty and there is no accounting,
// which leaves the tree, the label and the policy as the things that decide a result.
SavedScanExportSnapshot snapshotOf(IndexNode root, std::string label = "Projects") {
  return SavedScanExportSnapshot{moment(1'750'000'000), {ScanRootKind::directory, std::move(label)}, std::move(root),
                                 ScanCoverageSnapshot({}), std::nullopt};
}

// A root holding `childCount` files named by zero-padded numbers, so they come sorted.
IndexNode flatTree(std::size_t childCount) {
  // The children are gathered in a vector and handed over in one step, so no sorted insertion is
  // paid for each of up to two million nodes.
  std::vector<IndexNode> children;
  children.reserve(childCount);
  for (std::size_t index = 0; index < childCount; ++index) {
    char name[24];  // room for any size_t
    // Seven digits keep byte order equal to number order up to index 9,999,999. From 10,000,000 on
    // the name grows to eight digits and would sort before "9999999", so a larger childCount would
    // break the order that fromSortedNodes is promised.
    std::snprintf(name, sizeof(name), "%07zu", index);
    children.emplace_back(name, 1, moment(1), NodeKind::file, std::nullopt);
  }
  // The file count is given by hand here because the children do not pass through addChild. It has
  // to match the children vector, where each child is one file.
  IndexNodeStorage::Fields fields{"/flat", 0, moment(1),
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, childCount), 0, 0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromSortedNodes(children));
}

// A chain at the default limit is accepted and one a level longer is refused. The error names the
// limit, 255, and not the depth that was found.
TEST(SavedScanExport, TheTreeDepthLimitIsCheckedBeforeConversion) {
  const auto defaults = SavedScanImportPolicy::defaultPolicy();
  EXPECT_TRUE(SavedScanDocument::make(snapshotOf(indexChain(255)), defaults));
  auto tooDeep = SavedScanDocument::make(snapshotOf(indexChain(256)), defaults);
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error(), (Error{Error::TreeTooDeep{255}}));

  struct Case {
    std::int64_t maximumDepth;
    std::int64_t depth;
    // The tree depth limit that the error must carry, or nullopt where the chain must pass.
    std::optional<std::int64_t> failsWithLimit;
  };
  // Each tree level costs two levels of JSON, the node's object and its children array, on top of
  // the document's own object. A chain of 1 therefore nests 3 deep and a chain of 2 nests 5 deep.
  // A nesting limit of 3 leaves a tree limit of 1, while 0, 1 and 2 all leave 0, which refuses
  // even a chain of 1.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 1, 0}, Case{3, 1, std::nullopt}, Case{3, 2, 1}}) {
    const auto policy = SavedScanImportPolicy::make(1 << 20, 100, c.maximumDepth);
    const auto checked = snapshotOf(indexChain(c.depth)).validate(policy);
    if (c.failsWithLimit) {
      ASSERT_FALSE(checked) << c.maximumDepth;
      EXPECT_EQ(checked.error(), (Error{Error::TreeTooDeep{*c.failsWithLimit}})) << c.maximumDepth;
    } else {
      EXPECT_TRUE(checked) << c.maximumDepth;
    }
  }
}

// At 80 bytes plus the name for each node, the tree below is estimated at 2,000,000 * 87 + 85 =
// 174,000,085 bytes. That is above 64 MiB (67,108,864) and far below the 4 GiB given here, so the
// node count alone decides.
TEST(SavedScanExport, TheNodeLimitOfTheDefaultPolicyAllowsTwoMillionNodes) {
  // The default 64 MiB would refuse this many nodes by their size estimate first; only the count
  // is tried here.
  const auto policy = SavedScanImportPolicy::make(1LL << 32, SavedScanImportPolicy::kDefaultMaximumNodeCount, 1024);
  IndexNode tooMany = flatTree(2'000'000);  // with its root, 2,000,001 nodes
  // The tree is copied into the snapshot, so it is still whole when the second half of the test
  // starts from it. The root counts as a node, which makes this one too many, and the error
  // reports the limit.
  auto refused = snapshotOf(tooMany).validate(policy);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (Error{Error::TooManyNodes{2'000'000}}));

  IndexNode exactly = tooMany;
  // Removing one child leaves 1,999,999 files and the root, exactly 2,000,000 nodes. The limit
  // itself is still allowed.
  exactly.removeChild("0000000");
  EXPECT_TRUE(snapshotOf(exactly).validate(policy));
}

TEST(SavedScanExport, TheSizeEstimateCountsEightyBytesAndTheNameOfEachNode) {
  // The name has 20 bytes, so a single node is estimated at 80 + 20 = 100 bytes. A limit of 100
  // passes and 99 fails, which also shows that the label and the rest of the document add nothing
  // to the estimate.
  const IndexNode root("twenty-bytes-of-name", 0, moment(1), NodeKind::file, std::nullopt);
  EXPECT_TRUE(snapshotOf(root).validate(SavedScanImportPolicy::make(100, 10, 1024)));
  auto refused = snapshotOf(root).validate(SavedScanImportPolicy::make(99, 10, 1024));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (Error{Error::InputTooLarge{99}}));
}

TEST(SavedScanExport, ADocumentCarriesTheSnapshotTheWarningAndANewIdentifierEachTime) {
  IndexNode root("/data", 0, moment(10), NodeKind::directory, HardlinkID{5, 6});
  // The children are added out of order to show that the document holds them sorted by name. They
  // share one HardlinkID and are still counted separately: three sizes of 3 give the root 9 bytes,
  // and its file count is 3.
  for (const char* name : {"b", "a", "c"}) {
    root.addChild(IndexNode(name, 3, moment(20, 7), NodeKind::file, HardlinkID{5, 9}));
  }
  const SavedScanExportSnapshot snapshot = snapshotOf(root);
  auto first = SavedScanDocument::make(snapshot, SavedScanImportPolicy::defaultPolicy());
  auto second = SavedScanDocument::make(snapshot, SavedScanImportPolicy::defaultPolicy());
  ASSERT_TRUE(first && second);
  // One snapshot gives two documents that differ in their identifier, so documents made by
  // separate calls cannot be compared as a whole. The checks below go field by field for that
  // reason.
  EXPECT_NE(first->documentID, second->documentID);
  EXPECT_EQ(first->schemaVersion, 1);
  EXPECT_EQ(first->formatIdentifier, "com.norrick.Quorrel.saved-scan");
  EXPECT_EQ(first->privacyWarnings,
            std::vector<SavedScanPrivacyWarning>{SavedScanPrivacyWarning::containsSensitivePathsAndFilenames});
  EXPECT_EQ(first->capturedAt, snapshot.capturedAt);
  EXPECT_EQ(first->sourceRoot, snapshot.sourceRoot);
  EXPECT_EQ(first->root.name, "/data");
  EXPECT_EQ(first->root.sizeBytes, 9);
  EXPECT_EQ(first->root.fileCount, 3);
  ASSERT_EQ(first->root.childCount(), 3u);
  // The whole node is compared, so the second argument of moment must survive the conversion too,
  // and a file must count itself as 1.
  EXPECT_EQ(first->root.children[0], (SavedScanNode{NodeName("a"), NodeKind::file, 3, moment(20, 7), 1, {}}));
  EXPECT_EQ(first->root.children[2].name, "c");
}

// A converted or decoded tree keeps its children arrays in an arena shared by the whole tree:
// still a plain value, whose parts outlive the tree they were moved out of, and whose copies and
// changes hold nothing of it.
TEST(SavedScanExport, ConvertedAndDecodedTreesArePlainValuesWhateverHoldsTheirMemory) {
  IndexNode root = indexChain(3);
  for (const char* name : {"b", "a"}) {
    root.addChild(IndexNode(name, 3, moment(20), NodeKind::file, std::nullopt));
  }
  // A separate conversion serves as the yardstick. It stays alive and unchanged to the end, so the
  // later comparisons do not depend on the tree that is taken apart below. Its children come out
  // as a, b and then the chain's folder, which is why the folder is at index 2.
  const SavedScanNode expected = SavedScanNode::fromIndexNode(root.storage());
  ASSERT_EQ(expected.childCount(), 3u);
  EXPECT_EQ(expected.children[2].children[0].name, "leaf");
  // Both are declared outside the block so that they outlive the converted tree. Comparing them
  // after the block reads their memory when that tree is already gone.
  SavedScanNodes movedOut;
  SavedScanNode copied;
  {
    SavedScanNode converted = SavedScanNode::fromIndexNode(root.storage());
    // The copy is taken before the move and the push_back, so its equality with the expected tree
    // at the end shows that neither change reached it.
    copied = converted;
    movedOut = std::move(converted.children[2].children);
    converted.children.push_back(testing::fileNode("c"));  // grows within the arena
    EXPECT_EQ(converted.children.back().name, "c");
  }
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(movedOut, expected.children[2].children);

  // A decoded tree keeps its arrays in an arena of its own in the same way.
  const std::string text = writeSavedScanDocumentJson(testing::documentWithRoot(expected));
  SavedScanNodes decodedPart;
  {
    SavedScanDocument decoded = SavedScanDocumentCodec::decode(text, roomyPolicy()).value();
    EXPECT_EQ(decoded.root, expected);
    // Only the children are moved out, and the decoded document is destroyed at the end of the
    // block. The comparison after it fails, or trips a memory checker, if the part did not keep
    // its memory alive.
    decodedPart = std::move(decoded.root.children);
  }
  EXPECT_EQ(decodedPart, expected.children);
}

TEST(SavedScanExport, EncodeWritesSortedKeysInCompactTextAndChecksItsLength) {
  SavedScanDocument document = testing::sampleDocument();
  document.storageAccounting = testing::sampleStorageAccounting();
  auto text = SavedScanDocumentCodec::encode(document, SavedScanImportPolicy::defaultPolicy());
  ASSERT_TRUE(text) << text.error().message();
  // The ordered parser keeps keys in the order of the text, so the dump equals the input only if
  // the order and the spacing both match. The plain json type would sort the keys itself and hide
  // a wrong order.
  EXPECT_EQ(nlohmann::ordered_json::parse(*text).dump(), *text) << "compact: no white space between tokens";
  EXPECT_TRUE(text->starts_with(R"({"capturedAt":"2025-06-15T15:06:40.5Z","coverage":{)")) << *text;
  EXPECT_NE(text->find(R"("documentID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","formatIdentifier":"com.norrick.)"
                       R"(Quorrel.saved-scan","privacyWarnings":["contains_sensitive_paths_and_filenames"],)"
                       R"("root":{"children":[{"children":[],"fileCount":1,"kind":"file","modifiedAt":")"),
            std::string::npos)
      << *text;
  // The accounting comes last, in its own record's form with its keys sorted like the rest.
  EXPECT_NE(text->find(R"("schemaVersion":1,"sourceRoot":{"kind":"directory","label":"Projects"},)"
                       R"("storageAccounting":{"basicFreeBytes":300,"completeness":"complete",)"
                       R"("consistency":"consistent","estimatedPurgeableBytes":100,"evidence":[{"code":)"),
            std::string::npos)
      << *text;
  // Of the two closing braces the first ends the accounting and the second ends the document, so
  // nothing may follow the accounting.
  EXPECT_TRUE(text->ends_with(R"("totalCapacityBytes":1000}})")) << *text;
  // Every object, the embedded coverage included, has its keys in ascending order.
  const auto parsed = nlohmann::ordered_json::parse(*text);
  // Walks the parsed value with a stack of its own in place of recursion. The pointers stay valid
  // because the parsed value is not changed during the walk.
  std::vector<const nlohmann::ordered_json*> pending{&parsed};
  while (!pending.empty()) {
    const nlohmann::ordered_json* value = pending.back();
    pending.pop_back();
    // Scalars must be skipped: iterating over one in this library yields the scalar itself, which
    // would be pushed again and keep the loop from ending.
    if (!value->is_structured()) {
      continue;
    }
    std::string previous;
    for (auto item = value->begin(); item != value->end(); ++item) {
      // Array elements are walked but not compared, since key() throws for an iterator that does
      // not belong to an object.
      if (value->is_object()) {
        EXPECT_LT(previous, item.key());
        previous = item.key();
      }
      pending.push_back(&item.value());
    }
  }

  auto withoutAccounting = SavedScanDocumentCodec::encode(testing::sampleDocument(), SavedScanImportPolicy::defaultPolicy());
  ASSERT_TRUE(withoutAccounting);
  EXPECT_EQ(withoutAccounting->find("storageAccounting"), std::string::npos) << "an absent accounting has no key";

  // Here the limit is held against the length of the real text and not against an estimate per
  // node. A limit equal to the length passes, and one byte less is refused with that smaller limit
  // in the error.
  const auto exact = SavedScanImportPolicy::make(static_cast<std::int64_t>(text->size()), 100, 1024);
  EXPECT_TRUE(SavedScanDocumentCodec::encode(document, exact));
  const auto short1 = SavedScanImportPolicy::make(static_cast<std::int64_t>(text->size()) - 1, 100, 1024);
  auto refused = SavedScanDocumentCodec::encode(document, short1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (SavedScanCodecError{Error{Error::InputTooLarge{short1.maximumBytes}}}));
}

TEST(SavedScanExport, EncodeValidatesTheDocumentFirst) {
  struct Case {
    const char* title;
    std::function<void(SavedScanDocument&)> change;
    Error expected;
  };
  // Each entry breaks one rule of an otherwise valid sample and names the exact error, including
  // the names it carries. Changing two things at once would make the result depend on the order of
  // the checks.
  const Case cases[] = {
      {"a blank label", [](SavedScanDocument& d) { d.sourceRoot.label = "  "; }, Error{Error::EmptySourceLabel{}}},
      {"a blank root name", [](SavedScanDocument& d) { d.root.name = NodeName("\t\n"); }, Error{Error::EmptyRootName{}}},
      {"a negative size", [](SavedScanDocument& d) { d.root.children[0].sizeBytes = -1; },
       Error{Error::NegativeSize{"a.txt"}}},
      {"a repeated name", [](SavedScanDocument& d) { d.root.children[1].name = NodeName("a.txt"); },
       Error{Error::DuplicateChildName{"/home/ann/Projects", "a.txt"}}},
      {"another format", [](SavedScanDocument& d) { d.formatIdentifier = "other"; },
       Error{Error::InvalidFormatIdentifier{"other"}}},
      {"a node below the export depth", [](SavedScanDocument& d) { d.root = testing::nodeChain(256); },
       Error{Error::TreeTooDeep{255}}},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case, so that no earlier change carries over.
    SavedScanDocument document = testing::sampleDocument();
    c.change(document);
    auto refused = SavedScanDocumentCodec::encode(document, SavedScanImportPolicy::defaultPolicy());
    ASSERT_FALSE(refused) << c.title;
    EXPECT_EQ(refused.error(), SavedScanCodecError{c.expected}) << c.title;
  }
  // A node limit below 0 counts as 0, which refuses every document.
  auto refusedAll = SavedScanDocumentCodec::encode(testing::sampleDocument(), SavedScanImportPolicy{1 << 20, -4, 1024});
  ASSERT_FALSE(refusedAll);
  EXPECT_EQ(refusedAll.error(), SavedScanCodecError{Error{Error::TooManyNodes{0}}});
}

// The read-back of export keeps no tree: it must answer "valid" only for text whose document
// validate passes, and fail exactly as the full reader does.
TEST(SavedScanExport, TheReadBackCheckTrustsOnlyWhatValidatePasses) {
  using ReadBack = SavedScanReadBack;
  struct Case {
    const char* title;
    std::function<void(SavedScanDocument&)> change;
    SavedScanImportPolicy policy;
    ReadBack expected;
  };
  const SavedScanImportPolicy defaults = SavedScanImportPolicy::defaultPolicy();
  // The sample has four nodes on three levels: the root, two children and one grandchild. That is
  // why a node limit of 3 is one too few and a depth limit of 2 is one level short.
  const Case cases[] = {
      {"a document as export writes it", [](SavedScanDocument&) {}, defaults, ReadBack::valid},
      {"children out of name order", [](SavedScanDocument& d) { std::swap(d.root.children[0], d.root.children[1]); },
       defaults, ReadBack::mayBreakARule},
      {"a repeated name", [](SavedScanDocument& d) { d.root.children[1].name = NodeName("a.txt"); }, defaults,
       ReadBack::mayBreakARule},
      {"a negative size deep down", [](SavedScanDocument& d) { d.root.children[1].children[0].sizeBytes = -1; },
       defaults, ReadBack::mayBreakARule},
      {"a negative file count", [](SavedScanDocument& d) { d.root.children[0].fileCount = -1; }, defaults,
       ReadBack::mayBreakARule},
      {"one node more than the limit", [](SavedScanDocument&) {}, SavedScanImportPolicy::make(1 << 20, 3, 1024),
       ReadBack::mayBreakARule},
      {"a node one deeper than the limit", [](SavedScanDocument&) {}, SavedScanImportPolicy::make(1 << 20, 100, 2),
       ReadBack::mayBreakARule},
      {"a blank label", [](SavedScanDocument& d) { d.sourceRoot.label = " "; }, defaults, ReadBack::mayBreakARule},
      {"a child named \"..\"", [](SavedScanDocument& d) { d.root.children[1].children[0].name = NodeName(".."); },
       defaults, ReadBack::mayBreakARule},
      {"a file with children", [](SavedScanDocument& d) { d.root.children[1].kind = NodeKind::file; }, defaults,
       ReadBack::mayBreakARule},
  };
  for (const Case& c : cases) {
    SavedScanDocument document = testing::sampleDocument();
    c.change(document);
    // The text is written without going through encode, which would refuse several of these
    // documents before any text existed.
    const std::string text = writeSavedScanDocumentJson(document);
    auto readBack = checkSavedScanDocumentJson(text, c.policy);
    // A broken rule is an answer and not an error: the text can be read, and the result says that
    // the document needs the full validation. An error is kept for text that cannot be read as a
    // document.
    ASSERT_TRUE(readBack) << c.title << ": " << readBack.error().message();
    EXPECT_EQ(*readBack, c.expected) << c.title;
    // The promise holds in one direction. Valid must mean that decode accepts the text, while
    // mayBreakARule may also be said of a document that turns out to be valid, such as the
    // unordered one below.
    if (*readBack == ReadBack::valid) {
      EXPECT_TRUE(SavedScanDocumentCodec::decode(text, c.policy)) << c.title;
    }
  }

  const std::string text = writeSavedScanDocumentJson(testing::sampleDocument());
  std::string wrongType = text;
  // The 15 characters replaced are exactly "sizeBytes":700 with its quotes, and the new piece
  // gives a string where a number belongs. The result is still well-formed JSON, so the type alone
  // is at fault. The sample must keep a node whose size starts with 700, or replace throws.
  wrongType.replace(wrongType.find(R"("sizeBytes":700)"), 15, R"("sizeBytes":"7")");
  // Three ways to fail: a value of the wrong type, a text without its last closing brace, and
  // well-formed JSON whose outermost value is not an object.
  for (const std::string& faulty : {wrongType, text.substr(0, text.size() - 1), std::string("[]")}) {
    auto checked = checkSavedScanDocumentJson(faulty, defaults);
    auto read = readSavedScanDocumentJson(faulty);
    ASSERT_FALSE(checked) << faulty;
    ASSERT_FALSE(read) << faulty;
    EXPECT_EQ(checked.error(), read.error()) << faulty;
  }

  // Children out of order but distinct are decoded whole, found valid, and written as given.
  SavedScanDocument unordered = testing::sampleDocument();
  // The read-back answers mayBreakARule for this order, so the success below depends on the fuller
  // check that follows it. The children are not sorted on the way out.
  std::swap(unordered.root.children[0], unordered.root.children[1]);
  auto encoded = SavedScanDocumentCodec::encode(unordered, defaults);
  ASSERT_TRUE(encoded) << encoded.error().message();
  EXPECT_EQ(*encoded, writeSavedScanDocumentJson(unordered));
}

// The read-back keeps only the name of each depth's last child: names longer than a short
// string's room, names that are not UTF-8 (equal in their display form, told apart by their
// bytes) and the first child of a folder, which is not compared with its cousins.
TEST(SavedScanExport, TheReadBackComparesNamesAsBytesAndOnlyAmongSiblings) {
  using ReadBack = SavedScanReadBack;
  // The first file of the second folder, "aa-...", sorts before the last file of the first folder,
  // "zz-...-2". If the last name at that depth were kept when a new folder begins, this valid
  // document would be reported as out of order.
  const auto document = [] {
    return testing::documentWithRoot(testing::folderNode(
        "/r", {testing::folderNode("b-folder-with-a-long-name", {testing::fileNode("zz-long-file-name-number-1"),
                                                                 testing::fileNode("zz-long-file-name-number-2")}),
               testing::folderNode("c-folder-with-a-long-name", {testing::fileNode("aa-long-file-name-number-1"),
                                                                 testing::fileNode("caf\xE8"),
                                                                 testing::fileNode("caf\xE9")})}));
  };
  struct Case {
    const char* title;
    std::function<void(SavedScanDocument&)> change;
    ReadBack expected;
  };
  const Case cases[] = {
      {"siblings in order, a first child below its cousin", [](SavedScanDocument&) {}, ReadBack::valid},
      {"long names out of order",
       [](SavedScanDocument& d) { std::swap(d.root.children[0].children[0], d.root.children[0].children[1]); },
       ReadBack::mayBreakARule},
      {"names not UTF-8 out of order",
       [](SavedScanDocument& d) { std::swap(d.root.children[1].children[1], d.root.children[1].children[2]); },
       ReadBack::mayBreakARule},
      {"a name not UTF-8 repeated",
       [](SavedScanDocument& d) { d.root.children[1].children[2].name = NodeName("caf\xE8"); },
       ReadBack::mayBreakARule},
  };
  for (const Case& c : cases) {
    SavedScanDocument changed = document();
    c.change(changed);
    const std::string text = writeSavedScanDocumentJson(changed);
    auto readBack = checkSavedScanDocumentJson(text, SavedScanImportPolicy::defaultPolicy());
    ASSERT_TRUE(readBack) << c.title << ": " << readBack.error().message();
    EXPECT_EQ(*readBack, c.expected) << c.title;
  }
}

// Counts the direct entries of a folder. A subfolder counts as one whatever it holds, and the
// iterator leaves out "." and "..".
std::size_t entriesIn(const std::string& folder) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries += 1;
  }
  return entries;
}

// The read-back measures the text's nesting while reading it: under every nesting limit, what
// encode refuses for the written text is what decoding that text refuses. Write reads the text
// back while its temporary file is written: it fails as encode does, and a text refused only by
// the read-back leaves the destination as it was and nothing beside it.
TEST(SavedScanExport, EncodeRefusesTextNestedBeyondTheLimitAsDecodeWould) {
  const SavedScanDocument document = testing::documentWithRoot(testing::folderNode("/r", {}));
  // Written without a policy, so the same text is at hand even for the limits under which encode
  // gives none.
  const std::string text = writeSavedScanDocumentJson(document);
  TemporaryDirectory folder;
  const std::string destination = folder.writeFile("scan.quorrelscan", "the earlier document");
  bool metTooDeep = false;
  // The limits must rise. A successful write replaces the destination, so the check for the
  // earlier document in a refused round holds only as long as no smaller limit has already let a
  // write through.
  for (std::int64_t limit = 0; limit <= 6; ++limit) {
    const SavedScanImportPolicy policy = SavedScanImportPolicy::make(1 << 20, 100, limit);
    auto encoded = SavedScanDocumentCodec::encode(document, policy);
    auto written = SavedScanDocumentCodec::write(document, destination, policy);
    ASSERT_EQ(encoded.has_value(), written.has_value()) << limit;
    EXPECT_EQ(entriesIn(folder.path()), 1u) << limit;
    if (!encoded) {
      EXPECT_EQ(encoded.error(), written.error()) << limit;
      EXPECT_EQ(contentsOf(destination), "the earlier document") << limit;
      auto nowhere = SavedScanDocumentCodec::write(document, folder / "missing/scan.quorrelscan", policy);
      EXPECT_EQ(nowhere.error(), encoded.error()) << limit << ": the check's failure comes before the write's";
    }
    // This refusal is judged on the tree and not on the text, so decoding the text need not give
    // the same error. Limits 0 to 2 end here, as they leave no room for even the root; from 3 on
    // the text's own nesting decides.
    if (!encoded && encoded.error() == SavedScanCodecError{Error{Error::TreeTooDeep{policy.exportTreeDepthLimit()}}}) {
      continue;  // refused before writing
    }
    auto decoded = SavedScanDocumentCodec::decode(text, policy);
    ASSERT_EQ(encoded.has_value(), decoded.has_value()) << limit;
    if (!encoded) {
      EXPECT_EQ(encoded.error(), decoded.error()) << limit;
      metTooDeep |= encoded.error() == SavedScanCodecError{Error{Error::JsonTooDeep{limit}}};
    }
  }
  // Without this the loop could pass although no limit ever reached the refusal that comes from
  // the text's nesting.
  EXPECT_TRUE(metTooDeep);
}

TEST(SavedScanExport, WriteReplacesTheDestinationWholeAndAFailureLeavesItAsItWas) {
  TemporaryDirectory folder;
  const std::string destination = folder.writeFile("scan.quorrelscan", "the earlier document");
  const auto policy = SavedScanImportPolicy::defaultPolicy();

  SavedScanDocument blank = testing::sampleDocument();
  blank.sourceRoot.label = "";
  // A blank label fails validation, so the destination is left untouched even though it could be
  // written.
  EXPECT_FALSE(SavedScanDocumentCodec::write(blank, destination, policy));
  EXPECT_EQ(contentsOf(destination), "the earlier document");

  const SavedScanDocument document = testing::sampleDocument();
  ASSERT_TRUE(SavedScanDocumentCodec::write(document, destination, policy));
  EXPECT_EQ(contentsOf(destination), *SavedScanDocumentCodec::encode(document, policy));
  auto imported = SavedScanDocumentCodec::importDocument(destination, policy);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->document(), document);

  // A write that the file system refuses (the destination is a folder) leaves nothing behind.
  const std::string occupied = folder / "occupied";
  ASSERT_EQ(mkdir(occupied.c_str(), 0755), 0);
  // The file inside makes it visible if the folder were replaced or emptied by the failed write.
  folder.writeFile("occupied/inside", "kept");
  auto refused = SavedScanDocumentCodec::write(document, occupied, policy);
  ASSERT_FALSE(refused);
  // The document is valid, so the failure must be the file system's and not one of the validation
  // errors.
  EXPECT_TRUE(std::holds_alternative<FileError>(refused.error().failure));
  EXPECT_EQ(contentsOf(folder / "occupied/inside"), "kept");
  EXPECT_EQ(entriesIn(folder.path()), 2u) << "no temporary file is left beside the destination";
}

// Write hands the text on in pieces of a megabyte while it is read back: a text of many pieces is
// written byte for byte as encode gives it, a text found too long on the way leaves nothing, and
// a text that may break a rule (children out of order) is written as encode gives it too.
TEST(SavedScanExport, WriteHandsOnEncodesTextInPiecesOrLeavesNothing) {
  TemporaryDirectory folder;
  const std::string destination = folder.writeFile("scan.quorrelscan", "the earlier document");
  // The tree has 40,001 nodes, below the node limit of 100,000 used further down, so only the byte
  // limit can refuse it there.
  SavedScanDocument document = SavedScanDocument::make(snapshotOf(flatTree(40'000)), roomyPolicy()).value();
  const std::string text = SavedScanDocumentCodec::encode(document, roomyPolicy()).value();
  ASSERT_GT(text.size(), 3'000'000u) << "several pieces";

  // One byte short is noticed only at the end of the text, when earlier pieces have already been
  // handed on. The limit of 1,500,000 further down is passed in the middle instead, so both a late
  // and an early stop must clean up.
  const auto shorter = SavedScanImportPolicy::make(static_cast<std::int64_t>(text.size()) - 1, 100'000, 1024);
  auto refused = SavedScanDocumentCodec::write(document, destination, shorter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (SavedScanCodecError{Error{Error::InputTooLarge{shorter.maximumBytes}}}));
  const auto early = SavedScanImportPolicy::make(1'500'000, 100'000, 1024);
  EXPECT_EQ(SavedScanDocumentCodec::write(document, destination, early).error(),
            (SavedScanCodecError{Error{Error::InputTooLarge{early.maximumBytes}}}));
  EXPECT_EQ(contentsOf(destination), "the earlier document");
  EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary is left beside the destination";

  const auto exact = SavedScanImportPolicy::make(static_cast<std::int64_t>(text.size()), 100'000, 1024);
  ASSERT_TRUE(SavedScanDocumentCodec::write(document, destination, exact));
  EXPECT_EQ(contentsOf(destination), text);

  // The names stay distinct and only their order breaks, so the document is still valid but the
  // read-back cannot confirm it on its own.
  std::swap(document.root.children[7], document.root.children[30'000]);
  ASSERT_TRUE(SavedScanDocumentCodec::write(document, destination, roomyPolicy()));
  const std::string unordered = SavedScanDocumentCodec::encode(document, roomyPolicy()).value();
  EXPECT_EQ(contentsOf(destination), unordered);
  EXPECT_EQ(entriesIn(folder.path()), 1u);

  // With every thread for blocking work taken, the same is written one step after the other.
  std::vector<BlockingWorkExecutor::Permit> taken;
  // Takes permits until none is left. They have to stay in the vector until the write below has
  // returned, because holding them is what keeps the threads taken.
  while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
    taken.push_back(std::move(*permit));
  }
  // Swapping the same two children again restores the sorted order, so the result can be compared
  // with the text encoded at the start.
  std::swap(document.root.children[7], document.root.children[30'000]);
  ASSERT_TRUE(SavedScanDocumentCodec::write(document, destination, roomyPolicy()));
  EXPECT_EQ(contentsOf(destination), text);
}

}  // namespace
}  // namespace quorrel
