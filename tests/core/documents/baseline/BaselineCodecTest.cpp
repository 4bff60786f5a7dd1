/*
 * Pins the binary baseline format from both sides. Trees of IndexNode go through
 * BaselineCodec::encode and back through decode, while BaselineBytes assembles files by hand for
 * the older version, damaged data and edge values. folderOf builds a tree, encoded writes it with
 * fixed header values, and decodeFailure returns the error of bytes that must be refused. The
 * metadata tests bind records to nodes in a snapshot, which has to happen before the tree is
 * encoded, and look them up again by depth-first index.
 */
#include "core/documents/baseline/BaselineCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/documents/baseline/BaselineVarint.h"
#include "tests/core/documents/baseline/BaselineTestSupport.h"
#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::BaselineBytes;
using testing::directory;
using testing::file;
using namespace std::string_literals;

// Held as unsigned so that kLargestSigned + 1 is 2^63, the first value a signed count cannot hold,
// and not an overflow.
constexpr std::uint64_t kLargestSigned = std::numeric_limits<std::int64_t>::max();

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    // char may be signed: without the cast, 0xFF would be -1, and the shift below would index
    // before the start of kDigits.
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
    text += ' ';
  }
  if (!text.empty()) {
    text.pop_back();
  }
  return text;
}

IndexNode folderOf(const std::string& name, std::vector<IndexNode> children) {
  IndexNode folder = directory(name);
  // The vector is the function's own copy, so its nodes can be moved into the folder. The folder's
  // size comes from its children: a file of 5 bytes gives a folder of 5.
  for (IndexNode& child : children) {
    folder.addChild(std::move(child));
  }
  return folder;
}

std::string encoded(const IndexNode& root,
                    const FilesystemMetadataSnapshot& metadata = FilesystemMetadataSnapshot::empty()) {
  // Key, date and app version are fixed, so equal trees and metadata give bytes that a test can
  // compare literally.
  auto bytes = BaselineCodec::encode(root, "k", Timestamp{}, "1", metadata);
  EXPECT_TRUE(bytes) << bytes.error().message();
  // After a failed encode this is an empty string, which decode refuses as truncated, so a caller
  // sees a second failure and not a crash here.
  return bytes.value_or("");
}

BaselineDecodeError decodeFailure(std::string_view bytes) {
  auto document = BaselineCodec::decode(bytes);
  // Prints at most 64 bytes, because some inputs here run to 20 MB.
  EXPECT_FALSE(document) << "decoded " << hex(bytes.substr(0, 64));
  // badMagic is just a filler for the case where decoding succeeded; the expectation above has
  // already failed the test by then, even if the caller expects badMagic.
  return document ? BaselineDecodeError::badMagic() : document.error();
}

BaselineDecodeError malformed(BaselineMalformation what) { return BaselineDecodeError::malformed(what); }

// --- The format's own examples --------------------------------------------------------------

TEST(BaselineCodec, WritesAndReadsTheFortyThreeByteExample) {
  // First row: magic with version 2, then eight date bytes. Second: 1 file, 5 bytes in total, the
  // strings "k" and "1" each behind a length, an empty root identity, the policy byte and four
  // counts. Third: the root, as name length 4, "root", kind 0, size 5, flags 0 and 1 child.
  // Fourth: "a", kind 1, size 5, flags 0 and no children. That makes 16 + 12 + 9 + 6 = 43 bytes.
  const std::string expected =
      "51 52 42 41 53 45 00 02 00 00 00 00 00 00 00 00 "
      "01 05 01 6b 01 31 00 00 00 00 00 00 "
      "04 72 6f 6f 74 00 05 00 01 "
      "01 61 01 05 00 00";
  const std::string bytes = encoded(folderOf("root", {file("a", 5)}));
  EXPECT_EQ(hex(bytes), expected);

  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  const BaselineNode root{"root", NodeKind::directory, 5, {{"a", NodeKind::file, 5, {}}}};
  EXPECT_EQ(document->root, root);
  EXPECT_EQ(document->volumeKey, "k");
  EXPECT_EQ(document->appVersion, "1");
  EXPECT_EQ(document->createdAt, Timestamp{});
  // The order is file count from the header, file count from the tree, then the same pair for
  // bytes.
  EXPECT_EQ(document->integrity, (BaselineIntegrity{1, 1, 5, 5}));
  EXPECT_TRUE(document->integrity.isConsistent());
  EXPECT_EQ(document->metadata, BaselineMetadataSnapshot{});
}

TEST(BaselineCodec, VarintsTakeSevenBitsPerByteLowFirst) {
  // 300 is 2 * 128 + 44: the low group 0x2c goes first with the continuation bit set, giving ac,
  // and 02 follows. The largest value fills nine groups with 63 bits, which leaves one bit for the
  // tenth byte.
  const struct {
    std::uint64_t value;
    std::string bytes;
  } cases[] = {
      {0, "00"},
      {127, "7f"},
      {128, "80 01"},
      {300, "ac 02"},
      {std::numeric_limits<std::uint64_t>::max(), "ff ff ff ff ff ff ff ff ff 01"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendVarint(out, c.value);
    EXPECT_EQ(hex(out), c.bytes) << c.value;
    std::size_t cursor = 0;
    EXPECT_EQ(readVarint(out, cursor), c.value);
    // The cursor must stop right behind the number, since the reader takes the next field from
    // there.
    EXPECT_EQ(cursor, out.size());
  }
}

TEST(BaselineCodec, VarintReaderRefusesMoreThanSixtyFourBitsAndShortData) {
  // The tenth byte has room for bit 63 alone. With 02 it would set bit 64, and with 81 it
  // announces an eleventh byte; both overflow, even though that eleventh byte is zero. The s
  // suffix keeps the \x00 bytes, which a plain literal would lose when converted to std::string.
  const struct {
    std::string bytes;
    std::expected<std::uint64_t, VarintError> result;
  } cases[] = {
      {"\x80\x00"s, 0},                                                   // a redundant zero group
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", std::unexpected(VarintError::overflow)},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\x81\x00"s, std::unexpected(VarintError::overflow)},
      {"\x80", std::unexpected(VarintError::truncated)},
      {"", std::unexpected(VarintError::truncated)},
  };
  for (const auto& c : cases) {
    std::size_t cursor = 0;
    EXPECT_EQ(readVarint(c.bytes, cursor), c.result) << hex(c.bytes);
  }
}

// --- Header ---------------------------------------------------------------------------------

TEST(BaselineCodec, HeaderFailuresFromReaderAndPeek) {
  const std::string magic(BaselineBytes::kMagic);
  // Sixteen bytes: magic, version and date, with no body behind them.
  const std::string wholeHeader = BaselineBytes(2, 1.5).bytes();
  // The two readers check in a different order. decode judges magic and version as soon as it has
  // them, so ten bytes are enough for badMagic or unsupportedVersion. peekCreatedAt first wants
  // the full sixteen bytes and calls anything shorter truncated, whatever it contains.
  const struct {
    const char* what;
    std::string bytes;
    BaselineDecodeError fromDecode;
    BaselineDecodeError fromPeek;
  } cases[] = {
      {"empty", "", BaselineDecodeError::truncated(), BaselineDecodeError::truncated()},
      {"the magic alone", magic, BaselineDecodeError::truncated(), BaselineDecodeError::truncated()},
      {"ten bytes, wrong magic", "QRBASX\0\x02\0\0"s, BaselineDecodeError::badMagic(), BaselineDecodeError::truncated()},
      {"sixteen bytes, wrong magic", "qRBASE" + wholeHeader.substr(6), BaselineDecodeError::badMagic(),
       BaselineDecodeError::badMagic()},
      {"version 3, short", magic + "\x03\0\0"s, BaselineDecodeError::unsupportedVersion(3),
       BaselineDecodeError::truncated()},
      {"version 0", BaselineBytes(0).bytes(), BaselineDecodeError::unsupportedVersion(0),
       BaselineDecodeError::unsupportedVersion(0)},
      {"version 255", BaselineBytes(255).bytes(), BaselineDecodeError::unsupportedVersion(255),
       BaselineDecodeError::unsupportedVersion(255)},
      {"version 1, twelve bytes", BaselineBytes(1).bytes().substr(0, 12), BaselineDecodeError::truncated(),
       BaselineDecodeError::truncated()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeFailure(c.bytes), c.fromDecode) << c.what;
    auto peeked = BaselineCodec::peekCreatedAt(c.bytes);
    // Stops the test if peek succeeds, since there would be no error to compare below.
    ASSERT_FALSE(peeked) << c.what;
    EXPECT_EQ(peeked.error(), c.fromPeek) << c.what;
  }
}

TEST(BaselineCodec, PeekReadsOnlyTheCreationDate) {
  using std::chrono::milliseconds;
  // The date is a number of seconds with a fraction, so 1.5 becomes 1500 ms. Negative values are
  // dates before the epoch, and peek accepts version 1 files as well.
  EXPECT_EQ(BaselineCodec::peekCreatedAt(BaselineBytes(2, 1.5).bytes()), Timestamp(milliseconds(1500)));
  EXPECT_EQ(BaselineCodec::peekCreatedAt(BaselineBytes(1, -2.25).bytes()), Timestamp(milliseconds(-2250)));
  // A header with nothing after it: peek is content, the reader is not.
  EXPECT_EQ(decodeFailure(BaselineBytes(2, 0).bytes()), BaselineDecodeError::truncated());

  // A quarter of a second has an exact binary fraction, so the date can be compared for equality
  // after its trip through floating-point seconds.
  const Timestamp created = Timestamp(std::chrono::seconds(1'765'000'000) + milliseconds(250));
  auto bytes = BaselineCodec::encode(directory("r"), "k", created, "1", FilesystemMetadataSnapshot::empty());
  ASSERT_TRUE(bytes);
  // Sixteen bytes are enough for a caller that wants to list dates without loading the file.
  EXPECT_EQ(BaselineCodec::peekCreatedAt(bytes->substr(0, 16)), created);
  EXPECT_EQ(BaselineCodec::decode(*bytes)->createdAt, created);
}

TEST(BaselineCodec, ADateOfZeroIsTheEpochAndANonNumberIsRefused) {
  // Zero is an ordinary date here and does not mean that the date is missing.
  EXPECT_EQ(BaselineCodec::peekCreatedAt(BaselineBytes(2, 0).bytes()), Timestamp{});
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(BaselineCodec::peekCreatedAt(BaselineBytes(2, notANumber).bytes()).error(),
            malformed(BaselineMalformation::invalidDate));
}

// --- Body and tree --------------------------------------------------------------------------

TEST(BaselineCodec, ReadsVersionOneFilesWithEmptyMetadata) {
  // The false arguments give the version 1 layout, in which neither the body nor a node carries
  // metadata.
  const std::string bytes = BaselineBytes(1, 0)
                                .body(1, 7, false)
                                .node("r", 0, 7, 2, false)
                                .node("a", 1, 7, 0, false)
                                .node("b", 0, 0, 0, false)
                                .bytes();
  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->root.children.size(), 2U);
  // "b" is an empty folder (kind 0), so it adds nothing to the recount: one file, 7 bytes.
  EXPECT_EQ(document->integrity, (BaselineIntegrity{1, 1, 7, 7}));
  EXPECT_TRUE(document->metadata.metadataByKey.empty());
  EXPECT_TRUE(document->metadata.keyByDepthFirstIndex.empty());
  EXPECT_EQ(document->metadata.rootIdentityValue, std::nullopt);
  EXPECT_EQ(document->metadata.coverage, FilesystemMetadataCoverage{});
}

TEST(BaselineCodec, HeaderTotalsAreReportedBesideTheRecountedOnes) {
  // The header says 9 files and 2^64 - 1 bytes (clamped); the tree holds one file and one link.
  const std::string bytes = BaselineBytes()
                                .body(9, std::numeric_limits<std::uint64_t>::max())
                                .node("r", 0, 10, 2)
                                .node("a", 1, 4, 0)
                                .node("l", 2, 6, 0)
                                .bytes();
  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->fileCount, 9);
  EXPECT_EQ(document->totalBytes, static_cast<std::int64_t>(kLargestSigned));
  // The recount takes the link as a file, hence 2, and adds 4 + 6 = 10 bytes. A mismatch with the
  // header does not make decode fail; isConsistent is how a caller learns of it.
  EXPECT_EQ(document->integrity, (BaselineIntegrity{9, 2, static_cast<std::int64_t>(kLargestSigned), 10}));
  EXPECT_FALSE(document->integrity.isConsistent());

  // A byte total that is too large is clamped, but a file count of 2^63 is refused.
  EXPECT_EQ(decodeFailure(BaselineBytes().body(kLargestSigned + 1).node("r", 0, 0, 0).bytes()),
            malformed(BaselineMalformation::numberTooLarge));
}

TEST(BaselineCodec, BytesAfterTheTreeAreIgnored) {
  const std::string bytes = encoded(folderOf("root", {file("a", 5), file("b", 1)}));
  EXPECT_EQ(BaselineCodec::decode(bytes + "trailing garbage\xFF"), BaselineCodec::decode(bytes));
}

TEST(BaselineCodec, NegativeSizesAreWrittenAndCountedAsZero) {
  auto document = BaselineCodec::decode(encoded(folderOf("root", {file("a", -40), file("b", 50)})));
  ASSERT_TRUE(document);
  // The folder's size was summed in the index as -40 + 50 and is written as it stands, so it may
  // differ from the sum of the stored children, which is 0 + 50. The header total and the recount
  // both take the negative size as 0 and therefore agree.
  EXPECT_EQ(document->root.size, 10);
  EXPECT_EQ(document->root.children[0].size, 0);
  EXPECT_EQ(document->totalBytes, 50);
  EXPECT_TRUE(document->integrity.isConsistent());
}

TEST(BaselineCodec, EveryWrittenTreeReadsBackWithConsistentTotals) {
  const IndexNode root = folderOf(
      "/home/ann", {file("a.txt", 5), IndexNode("link", 3, testing::at(1), NodeKind::symlink, std::nullopt),
                    folderOf("src", {file("main.cpp", 700), folderOf("empty", {})}), file("z", 0)});
  auto document = BaselineCodec::decode(encoded(root));
  ASSERT_TRUE(document);
  // Folders are not counted: a.txt, link, main.cpp and z make 4, with 5 + 3 + 700 + 0 = 708 bytes.
  EXPECT_EQ(document->fileCount, 4);
  EXPECT_EQ(document->totalBytes, 708);
  EXPECT_TRUE(document->integrity.isConsistent());
  // Children come back in byte order of their names, so "empty" stands before "main.cpp" although
  // it was added after it.
  const BaselineNode expected{
      "/home/ann",
      NodeKind::directory,
      708,
      {{"a.txt", NodeKind::file, 5, {}},
       {"link", NodeKind::symlink, 3, {}},
       {"src", NodeKind::directory, 700, {{"empty", NodeKind::directory, 0, {}}, {"main.cpp", NodeKind::file, 700, {}}}},
       {"z", NodeKind::file, 0, {}}}};
  EXPECT_EQ(document->root, expected);
}

TEST(BaselineCodec, DamagedTreesAreRefusedWhole) {
  // Puts raw bytes where the root node starts, behind a valid body, so that the failure comes from
  // the node itself.
  const auto withRoot = [](std::string_view rest) { return BaselineBytes().body().raw(rest).bytes(); };
  // Each row breaks one field and expects that field's own error, or truncated where the data ends
  // too soon. In the metadata rows the flags value decides what follows: bit 0 announces a record
  // with its completeness byte, 0x400 adds a residency byte and 0x40 a date. The escape row splits
  // its literal after \x00 because the letter a is a hex digit and would be drawn into the escape.
  const struct {
    const char* what;
    std::string bytes;
    BaselineDecodeError error;
  } cases[] = {
      {"kind 3", BaselineBytes().body().node("r", 3, 0, 0).bytes(), malformed(BaselineMalformation::invalidKind)},
      {"no kind byte", withRoot("\x01r"), BaselineDecodeError::truncated()},
      {"name longer than the data", withRoot("\x05r"), BaselineDecodeError::truncated()},
      {"name not UTF-8", withRoot("\x01\xFF\x00\x00\x00\x00"s), malformed(BaselineMalformation::invalidText)},
      {"broken name escape", withRoot("\x02\x00" "a\x00\x00\x00\x00"s), malformed(BaselineMalformation::invalidText)},
      {"a child cut short", BaselineBytes().body().node("r", 0, 0, 2).node("a", 1, 0, 0).string("bcd").bytes(),
       BaselineDecodeError::truncated()},
      {"size varint overflow", withRoot("\x01r\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f"),
       malformed(BaselineMalformation::varintOverflow)},
      {"policy 3", BaselineBytes().body(0, 0, false).string("").byte(3).bytes(),
       malformed(BaselineMalformation::invalidCapturePolicy)},
      {"no policy byte", BaselineBytes().body(0, 0, false).string("").bytes(), BaselineDecodeError::truncated()},
      {"completeness 3", BaselineBytes().body().string("r").byte(1).varint(0).varint(1).byte(3).bytes(),
       malformed(BaselineMalformation::invalidCompleteness)},
      {"residency 0", BaselineBytes().body().string("r").byte(1).varint(0).varint(0x401).byte(2).byte(0).varint(0).bytes(),
       malformed(BaselineMalformation::invalidResidency)},
      {"date cut short", BaselineBytes().body().string("r").byte(1).varint(0).varint(0x41).byte(2).raw("\0\0\0").bytes(),
       BaselineDecodeError::truncated()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeFailure(c.bytes), c.error) << c.what;
  }
}

TEST(BaselineCodec, AFlagsValueWithoutItsPresenceBitReadsAsNoMetadata) {
  // Flags 2 (bit 0 clear): nothing more of the record is read; the child count follows.
  const std::string bytes = BaselineBytes().body().string("r").byte(1).varint(4).varint(2).varint(0).bytes();
  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_TRUE(document->metadata.keyByDepthFirstIndex.empty());
  EXPECT_EQ(document->root.size, 4);
}

// --- Limits ---------------------------------------------------------------------------------

std::string chainBytes(int levels) {
  BaselineBytes bytes;
  bytes.body();
  // Each node but the last announces one child, so the nodes simply follow one another, and n
  // levels reach depth n - 1.
  for (int level = 0; level < levels; ++level) {
    bytes.node("d", 0, 0, level + 1 < levels ? 1 : 0);
  }
  return bytes.bytes();
}

TEST(BaselineCodec, ReadsDepthsUpTo1024AndNoFurther) {
  auto deepest = BaselineCodec::decode(chainBytes(1025));  // depths 0 to 1024
  ASSERT_TRUE(deepest) << deepest.error().message();
  int depth = 0;
  // Counts the steps from the root down, so 1025 nodes give 1024.
  for (const BaselineNode* node = &deepest->root; !node->children.empty(); node = &node->children[0]) {
    depth += 1;
  }
  EXPECT_EQ(depth, 1024);
  EXPECT_EQ(decodeFailure(chainBytes(1026)), malformed(BaselineMalformation::treeTooDeep));
}

IndexNode indexChainOfLevels(int levels) {
  IndexNode node = directory("d");
  // Built from the deepest folder upwards: each finished chain is moved into a new parent, which
  // then becomes the chain.
  for (int level = 1; level < levels; ++level) {
    IndexNode parent = directory("d");
    parent.addChild(std::move(node));
    node = std::move(parent);
  }
  return node;
}

TEST(BaselineCodec, RefusesToWriteATreeTheReaderCouldNotRead) {
  // The writer has the same limit as the reader: 1025 levels are written and read back, one more
  // is refused before a file exists that decode would reject.
  auto deepest = BaselineCodec::encode(indexChainOfLevels(1025), "k", Timestamp{}, "1",
                                       FilesystemMetadataSnapshot::empty());
  ASSERT_TRUE(deepest);
  EXPECT_TRUE(BaselineCodec::decode(*deepest));

  auto tooDeep = BaselineCodec::encode(indexChainOfLevels(1026), "k", Timestamp{}, "1",
                                       FilesystemMetadataSnapshot::empty());
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().code(), BaselineEncodeErrorCode::treeTooDeep);
  EXPECT_EQ(tooDeep.error().codeText(), "tree_too_deep");
  EXPECT_NE(tooDeep.error().message().find("too deeply nested"), std::string::npos);
}

TEST(BaselineCodec, ChildCountsBeyondTheLimitOrTheDataAreRefusedBeforeAnyRoomIsMade) {
  // 5,000,001 is too many whatever follows: here 20 MB, enough for that many small children.
  const std::string plenty(4 * 5'000'001 + 8, '\0');
  EXPECT_EQ(decodeFailure(BaselineBytes().body().node("r", 0, 0, 5'000'001).raw(plenty).bytes()),
            malformed(BaselineMalformation::tooManyChildren));
  // A count at 2^63 is not a count at all.
  EXPECT_EQ(decodeFailure(BaselineBytes().body().node("r", 0, 0, kLargestSigned + 1).bytes()),
            malformed(BaselineMalformation::numberTooLarge));

  // No more children than a quarter of the bytes left after the count.
  const std::string twelve(12, '\0');
  EXPECT_EQ(decodeFailure(BaselineBytes().body().node("r", 0, 0, 4).raw(twelve).bytes()),
            malformed(BaselineMalformation::tooManyChildren));
  // Three fit that rule; the zero bytes then read as a child named "", which no item can be.
  EXPECT_EQ(decodeFailure(BaselineBytes().body().node("r", 0, 0, 3).raw(twelve).bytes()),
            malformed(BaselineMalformation::invalidName));
}

TEST(BaselineCodec, RefusesTreesNoFolderCouldHold) {
  const auto oneChild = [](std::string_view name) {
    return BaselineBytes().body(1).node("/r", 0, 0, 1).node(name, 1, 0, 0).bytes();
  };
  // The s suffix matters for "a\0b": without it the name would end at the NUL and become "a",
  // which is valid.
  for (const std::string& name : {""s, "."s, ".."s, "a/b"s, "/"s, "a\0b"s}) {
    EXPECT_EQ(decodeFailure(oneChild(name)), malformed(BaselineMalformation::invalidName)) << name;
  }
  // A root or child marked as a file or link that lists items.
  EXPECT_EQ(decodeFailure(BaselineBytes().body(1).node("/r", 1, 0, 1).node("a", 1, 0, 0).bytes()),
            malformed(BaselineMalformation::fileWithChildren));
  // Here the link sits one level down, which shows that the check applies to children as well as
  // to the root.
  EXPECT_EQ(decodeFailure(
                BaselineBytes().body(2).node("/r", 0, 0, 1).node("l", 2, 0, 1).node("a", 1, 0, 0).bytes()),
            malformed(BaselineMalformation::fileWithChildren));
  // The root's name is its path, and names that only look odd are names.
  EXPECT_TRUE(BaselineCodec::decode(oneChild("...")));
  EXPECT_TRUE(BaselineCodec::decode(oneChild(".hidden")));
  // A backslash is an ordinary byte in a name; of the two slashes, the forward one is refused.
  EXPECT_TRUE(BaselineCodec::decode(oneChild("a\\b")));
  // codeText gives the broad class, while the message carries the particular reason.
  EXPECT_EQ(malformed(BaselineMalformation::invalidName).codeText(), "malformed");
  EXPECT_NE(malformed(BaselineMalformation::fileWithChildren).message().find("a file lists items"), std::string::npos);
}

TEST(BaselineCodec, ChildNamesMustStrictlyAscendByTheirBytes) {
  // Both children are files of size 0, so the order of the names is what decides.
  const auto twoChildren = [](std::string_view first, std::string_view second) {
    return BaselineBytes().body().node("r", 0, 0, 2).node(first, 1, 0, 0).node(second, 1, 0, 0).bytes();
  };
  EXPECT_EQ(decodeFailure(twoChildren("a", "a")), malformed(BaselineMalformation::namesNotAscending));
  EXPECT_EQ(decodeFailure(twoChildren("b", "a")), malformed(BaselineMalformation::namesNotAscending));
  // Bytes compare as unsigned: 0xC3 comes after "z" (0x7A). Compared as signed chars it would be
  // negative and come first, and this pair would pass. By the same rule "Z" (0x5A) precedes "a"
  // (0x61), and a prefix precedes the longer name.
  EXPECT_EQ(decodeFailure(twoChildren("\xC3\xA9", "z")), malformed(BaselineMalformation::namesNotAscending));
  EXPECT_TRUE(BaselineCodec::decode(twoChildren("Z", "a")));
  EXPECT_TRUE(BaselineCodec::decode(twoChildren("z", "\xC3\xA9")));
  EXPECT_TRUE(BaselineCodec::decode(twoChildren("a", "ab")));
}

// --- Names that are bytes -------------------------------------------------------------------

TEST(BaselineCodec, NamesThatAreNotUTF8RoundTripExactly) {
  // Mixes stray bytes, a sequence cut off after two of its three bytes, a lone continuation byte
  // and valid names, one of them with a two-byte character.
  const std::vector<std::string> names{"caf\xE9", "plain", "\xFF\xFE", "ok\xC3\xA9", "half\xE2\x82", "\x80x"};
  std::vector<IndexNode> children;
  for (const std::string& name : names) {
    children.push_back(file(name, 1));
  }
  const std::string bytes = encoded(folderOf("/mnt/\xA0old", std::move(children)));
  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->root.name, "/mnt/\xA0old");
  std::vector<std::string> read;
  for (const BaselineNode& child : document->root.children) {
    read.push_back(child.name);
  }
  // The order follows the real bytes of the names, not their stored form. Going by the stored
  // form, "\x80x" would come first, since its escape begins with NUL.
  std::vector<std::string> sorted = names;
  std::ranges::sort(sorted);
  EXPECT_EQ(read, sorted);
  // Each byte that is not UTF-8 is stored as NUL and U+0080 plus the byte; the rest as it is.
  EXPECT_NE(bytes.find(std::string("\x06" "caf\0\xC5\xA9", 7)), std::string::npos);
  // Valid UTF-8 needs no escape, so the length stays at 4.
  EXPECT_NE(bytes.find("\x04ok\xC3\xA9"), std::string::npos);
}

// --- Item metadata --------------------------------------------------------------------------

class BaselineMetadataTest : public ::testing::Test {
 protected:
  // The records made by stable share this one object, and a test that wants the root identity in
  // the file must also set it on the snapshot.
  SharedRootIdentity rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  FilesystemMetadataSnapshot snapshot;

  void bind(IndexNodeView node, SharedItemMetadata record) {
    snapshot.bind(node, record);
  }

  // Makes a complete record identified by numbers, without a path. It is returned as mutable so
  // that a test can fill in more fields before binding it.
  std::shared_ptr<FilesystemItemMetadata> stable(std::uint64_t inode) {
    auto record = std::make_shared<FilesystemItemMetadata>();
    record->identity = {rootIdentity, 7, inode, std::nullopt, std::nullopt, 0};
    record->completeness = FilesystemMetadataCompleteness::complete;
    return record;
  }
};

TEST_F(BaselineMetadataTest, EveryFieldAndHardLinksRoundTrip) {
  using std::chrono::milliseconds;
  // The nodes are kept as variables so that records can be bound to them below, although the tree
  // receives copies. The records must still be found when the copies in root are encoded.
  const IndexNode linkA = file("a", 10);
  const IndexNode linkB = file("b", 10);
  const IndexNode byPath = file("c", 3);
  const IndexNode foreign = file("d", 1);
  const IndexNode bare = file("e", 1);
  const IndexNode root = folderOf("r", {linkA, linkB, byPath, foreign, bare});

  // Sets the optional fields together, among them a date with half a second and one before the
  // epoch, so that a field lost or read out of order shows up in the comparison.
  auto full = stable(40);
  full->identity.filesystemGeneration = 3;
  full->identity.observationGeneration = 12;
  full->logicalSize = 9;
  full->creationDate = Timestamp(std::chrono::seconds(1'600'000'000) + milliseconds(500));
  full->accessDate = Timestamp(std::chrono::seconds(-5));
  full->linkCount = 2;
  full->permissions = 0644;
  full->residency = FilesystemItemResidency::offline;
  bind(linkA, full);
  bind(linkB, full);  // a hard link: one record, two nodes
  auto pathRecord = std::make_shared<FilesystemItemMetadata>();
  // Has no numbers to identify it, just a path, and that path contains a byte that is not UTF-8.
  pathRecord->identity = {rootIdentity, std::nullopt, std::nullopt, std::nullopt, "r/c\xFF", 4};
  pathRecord->logicalSize = -8;  // written as 0
  bind(byPath, pathRecord);
  auto other = stable(41);
  // Differs from the snapshot's root identity, so the record has to carry its own value through
  // the file.
  other->identity.sharedRootIdentity = std::make_shared<const FilesystemRootIdentity>("path:/elsewhere");
  bind(foreign, other);
  auto rootRecord = stable(2);
  bind(root, rootRecord);

  snapshot.rootIdentity = rootIdentity;
  // 99 is wrong on purpose: the file holds records for the root and a to d, so 5 must come back.
  snapshot.coverage = {FilesystemMetadataCapturePolicy::bounded(100), 11, 99, 1, 2, 3};

  auto document = BaselineCodec::decode(encoded(root, snapshot));
  ASSERT_TRUE(document) << document.error().message();
  const BaselineMetadataSnapshot& read = document->metadata;
  EXPECT_EQ(read.rootIdentityValue, "device:1|root-inode:2");
  // The captured-association count is recounted from the file; the others are as written.
  EXPECT_EQ(read.coverage, (FilesystemMetadataCoverage{FilesystemMetadataCapturePolicy::bounded(100), 11, 5, 1, 2, 3}));
  // Five items have a record, but a and b share one, which leaves four keys.
  EXPECT_EQ(read.metadataByKey.size(), 4U);
  ASSERT_EQ(read.keyByDepthFirstIndex.size(), 5U);
  EXPECT_EQ(read.metadata(0).get() != nullptr && *read.metadata(0) == *rootRecord, true);
  ASSERT_NE(read.metadata(1), nullptr);
  EXPECT_EQ(*read.metadata(1), *full);
  // Compares pointers: after reading, both hard links must again refer to the same record object
  // and not to equal copies.
  EXPECT_EQ(read.metadata(2), read.metadata(1));
  auto expectedPath = *pathRecord;
  expectedPath.logicalSize = 0;
  ASSERT_NE(read.metadata(3), nullptr);
  EXPECT_EQ(*read.metadata(3), expectedPath);
  ASSERT_NE(read.metadata(4), nullptr);
  EXPECT_EQ(read.metadata(4)->identity.sharedRootIdentity->rawValue(), "path:/elsewhere");
  // Item 5 is "e", which has no record, and 6 lies beyond the last item. Both give null.
  EXPECT_EQ(read.metadata(5), nullptr);
  EXPECT_EQ(read.metadata(6), nullptr);
}

TEST_F(BaselineMetadataTest, RecordsStayWithTheirItemsInLongFoldersAndAcrossDescents) {
  // 40 children, every seventh a folder of three files, every fifth item without a record: the
  // writer looks records up ahead of the walk, and each must still land on its own item.
  std::vector<IndexNode> children;
  for (int index = 0; index < 40; ++index) {
    // Counting from 100 keeps the names equally long, so byte order matches creation order and the
    // items keep the positions noted below.
    const std::string name = "c" + std::to_string(100 + index);
    children.push_back(index % 7 == 3 ? folderOf(name, {file("x", 1), file("y", 2), file("z", 3)}) : file(name, 1));
  }
  const IndexNode root = folderOf("r", children);
  std::vector<std::optional<std::uint64_t>> inodeByDepthFirstIndex;
  std::uint64_t nextInode = 1000;
  // Visits a node before its children, as the file does, so the vector's size is the depth-first
  // number of the node at hand. The lambda receives itself as an argument in order to recurse.
  const auto bindAll = [&](const auto& self, IndexNodeView node) -> void {
    // Items 4, 9, 14 and so on stay without a record, whether they are files, folders or files
    // inside a folder.
    if (inodeByDepthFirstIndex.size() % 5 == 4) {
      inodeByDepthFirstIndex.emplace_back(std::nullopt);
    } else {
      inodeByDepthFirstIndex.emplace_back(nextInode);
      bind(node, stable(nextInode++));
    }
    for (const IndexNodeView child : node.children()) {
      self(self, child);
    }
  };
  bindAll(bindAll, root);
  snapshot.rootIdentity = rootIdentity;

  auto document = BaselineCodec::decode(encoded(root, snapshot));
  ASSERT_TRUE(document) << document.error().message();
  for (std::size_t index = 0; index < inodeByDepthFirstIndex.size(); ++index) {
    const SharedItemMetadata read = document->metadata.metadata(index);
    // An item without a record compares as nullopt, so a record that slid onto a neighbour fails
    // at both places.
    EXPECT_EQ(read ? read->identity.inode : std::nullopt, inodeByDepthFirstIndex[index]) << "item " << index;
  }
}

TEST_F(BaselineMetadataTest, HardLinksKeepTheLaterNodesRecord) {
  // Two records of one stable key, as a file written elsewhere may hold: the later one wins.
  BaselineBytes bytes;
  bytes.body().node("r", 0, 0, 2);
  // Flags 0x103 announce a record, a stable key and a link count. After them come completeness 2,
  // the key 7 and 40, link count 1, and child count 0. The next line differs in its name and in
  // link count 2.
  bytes.string("a").byte(1).varint(0).varint(0x103).byte(2).varint(7).varint(40).varint(1).varint(0);
  bytes.string("b").byte(1).varint(0).varint(0x103).byte(2).varint(7).varint(40).varint(2).varint(0);
  auto document = BaselineCodec::decode(bytes.bytes());
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->metadata.metadataByKey.size(), 1U);
  EXPECT_EQ(document->metadata.keyByDepthFirstIndex.size(), 2U);
  // The first item changes too, because both positions lead to the one key whose record was
  // replaced.
  EXPECT_EQ(document->metadata.metadata(1)->linkCount, 2U);
  EXPECT_EQ(document->metadata.metadata(2)->linkCount, 2U);
  // Associations are counted, not records, so two items on one record make 2.
  EXPECT_EQ(document->metadata.coverage.capturedAssociationCount, 2);
}

TEST_F(BaselineMetadataTest, CapturePoliciesAndLargeCountsRoundTrip) {
  // bounded(0) must remain distinct from disabled, although its bound is zero.
  for (const auto& policy : {FilesystemMetadataCapturePolicy::disabled(), FilesystemMetadataCapturePolicy::unbounded(),
                             FilesystemMetadataCapturePolicy::bounded(0)}) {
    snapshot.coverage = {policy, 0, 0, 0, 0, 0};
    auto document = BaselineCodec::decode(encoded(directory("r"), snapshot));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->metadata.coverage.policy, policy);
    // The snapshot has no root identity, and it reads back as absent, not as an empty text.
    EXPECT_EQ(document->metadata.rootIdentityValue, std::nullopt);
  }
  // A negative bound comes back as 0.
  snapshot.coverage = {FilesystemMetadataCapturePolicy::bounded(-4), 1, 0, 0, 0, 0};
  EXPECT_EQ(BaselineCodec::decode(encoded(directory("r"), snapshot))->metadata.coverage.policy,
            FilesystemMetadataCapturePolicy::bounded(0));
  // A bound or count above 2^63 - 1, written elsewhere, is clamped.
  const std::string bytes = BaselineBytes()
                                .varint(0)
                                .varint(0)
                                .string("k")
                                .string("1")
                                .string("")
                                .byte(1)
                                .varint(std::numeric_limits<std::uint64_t>::max())
                                .varint(std::numeric_limits<std::uint64_t>::max())
                                .varint(0)
                                .varint(0)
                                .varint(0)
                                .node("r", 0, 0, 0)
                                .bytes();
  auto document = BaselineCodec::decode(bytes);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->metadata.coverage.policy,
            FilesystemMetadataCapturePolicy::bounded(static_cast<std::int64_t>(kLargestSigned)));
  EXPECT_EQ(document->metadata.coverage.observationCount, static_cast<std::int64_t>(kLargestSigned));
}

}  // namespace
}  // namespace quorrel
