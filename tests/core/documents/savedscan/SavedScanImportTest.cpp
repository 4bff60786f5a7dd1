/*
 * Follows a saved scan from a file on disk to a validated document and on to the index tree built
 * from it. importDocument takes the whole way, while readSavedScanFile, readSavedScanBytes,
 * checkNestingDepth, checkByteLimit, decode, readSavedScanDocumentJson and validate let a test
 * enter at one stage and pin down which stage refuses. A failure arrives as one
 * SavedScanCodecError whose variant tells a file error, a JSON error and a validation error apart,
 * so the tests check the alternative as well as its values. Most inputs are sampleDocument()
 * written as text, with one thing changed. The tests share only the constant policy and small
 * helpers; each builds its own folder or document.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "core/documents/savedscan/SavedScanDocumentReader.h"
#include "core/documents/savedscan/SavedScanFile.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Error = SavedScanDocumentValidationError;
using testing::documentWithRoot;
using testing::fileNode;
using testing::folderNode;
using testing::sampleDocument;
using testing::TemporaryDirectory;

// Allows 67,108,864 bytes, 2,000,000 nodes and a depth of 1024. Text is held to 512 nesting levels
// under this policy, which is why the nesting tests below turn at 512 and not at 1024.
const SavedScanImportPolicy kDefaults = SavedScanImportPolicy::defaultPolicy();

// Writes without a policy and without validating, so a test can produce the text of a document
// that decode must refuse.
std::string textOf(const SavedScanDocument& document) { return writeSavedScanDocumentJson(document); }

// Wraps an expected validation error as the codec reports it, so one comparison covers both the
// variant's alternative and the values inside.
SavedScanCodecError validation(Error error) { return SavedScanCodecError{std::move(error)}; }

// Gives nullopt for a success and also for a file or JSON error. Compared with an expected Error,
// either one fails the test, and no caller has to unpack the variant first.
std::optional<Error> validationFailure(const std::expected<SavedScanDocument, SavedScanCodecError>& result) {
  if (result) {
    return std::nullopt;
  }
  if (const auto* error = std::get_if<Error>(&result.error().failure)) {
    return *error;
  }
  return std::nullopt;
}

// --- the file ----------------------------------------------------------------------------------

TEST(SavedScanImport, OnlyARegularFileWithinTheLimitIsRead) {
  // Each path below lives in this folder, so the links, the pipe and the files cannot meet those
  // of another test.
  TemporaryDirectory folder;
  const std::string text = textOf(sampleDocument());
  const std::string valid = folder.writeFile("valid.quorrelscan", text);
  // The text's own size serves as the limit, so the test stays on the boundary if the sample
  // document changes. Policies count in signed 64-bit integers, hence the cast.
  const auto limit = static_cast<std::int64_t>(text.size());

  // 100 nodes and a depth of 1024 are ample for the sample, which leaves the byte limit as the
  // only thing that can decide.
  auto exact = SavedScanDocumentCodec::importDocument(valid, SavedScanImportPolicy::make(limit, 100, 1024));
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(exact->document(), sampleDocument());
  auto oneShort = SavedScanDocumentCodec::importDocument(valid, SavedScanImportPolicy::make(limit - 1, 100, 1024));
  ASSERT_FALSE(oneShort);
  // The error carries the limit that was in force, not the size of the file.
  EXPECT_EQ(oneShort.error(), validation(Error{Error::InputTooLarge{limit - 1}}));

  ASSERT_EQ(symlink(valid.c_str(), (folder / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);  // opening it must not wait for a writer
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  // All three are refused for their type alone. The link is refused although it points to the file
  // that was just imported, so the last component of the path must not be followed when its type
  // is found.
  for (const char* name : {"link", "pipe", "folder"}) {
    auto refused = SavedScanDocumentCodec::importDocument(folder / name, kDefaults);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), validation(Error{Error::UnsupportedFileType{}})) << name;
  }

  // A link in an earlier component of the path is followed.
  ASSERT_EQ(symlink(folder.path().c_str(), (folder / "via").c_str()), 0);
  // The link points back to the folder that holds it, so this path reaches the same valid file.
  // Refusing links anywhere in a path would break imports from below a linked folder.
  EXPECT_TRUE(SavedScanDocumentCodec::importDocument(folder / "via/valid.quorrelscan", kDefaults));

  auto missing = SavedScanDocumentCodec::importDocument(folder / "missing", kDefaults);
  ASSERT_FALSE(missing);
  // A failed open is a FileError with the system's errno, not a validation error, so a caller can
  // tell a missing file from a bad one.
  const auto* fileError = std::get_if<FileError>(&missing.error().failure);
  ASSERT_NE(fileError, nullptr);
  EXPECT_EQ(fileError->errorNumber, ENOENT);

  // A NUL byte would cut the path short, naming another file.
  auto cut = SavedScanDocumentCodec::importDocument(valid + std::string("\0.other", 7), kDefaults);
  // The explicit length of 7 covers the NUL and the six characters after it. Without it the
  // literal would end at its first byte, nothing would be appended and the path would simply be
  // the valid one.
  ASSERT_FALSE(cut);
  ASSERT_TRUE(std::holds_alternative<FileError>(cut.error().failure));
  EXPECT_EQ(std::get<FileError>(cut.error().failure).errorNumber, EINVAL);

  // An empty file is a regular file within the limit, so it gets as far as the JSON decoder and
  // fails there as invalid JSON with no key path.
  auto empty = SavedScanDocumentCodec::importDocument(folder.writeFile("empty"), kDefaults);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), (SavedScanCodecError{JsonDecodeError{JsonDecodeErrorCode::invalidJson, {}, {}, {}}}));
}

// A size check at opening says nothing about later growth, so the limit has to hold for the bytes
// actually read too.
TEST(SavedScanImport, AFileThatGrowsPastTheLimitAfterOpeningIsRefused) {
  TemporaryDirectory folder;
  const std::string path = folder.writeFile("growing", "12345");
  // Five bytes against a limit of 5 pass here, which leaves the refusal below to the read alone.
  auto file = readSavedScanFile(path, 5);
  ASSERT_TRUE(file);
  folder.writeFile("growing", "123456");  // same file, longer now
  // The descriptor opened earlier is read, not the path again. The test relies on the rewrite
  // reaching that same open file; a replaced file would still show the old five bytes through it.
  auto read = readSavedScanBytes(*file, path, 5);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), validation(Error{Error::InputTooLarge{5}}));
}

TEST(SavedScanImport, ReadsEveryByteOfAStreamWhoseSizeIsNotKnownAhead) {
  // A pipe tells no size, so the buffer grows read by read, several times over.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FileDescriptor reading(ends[0]);
  std::string sent;
  // Stops at the first line that reaches 300,000 bytes. The numbered lines differ from each other,
  // so a block lost, repeated or misplaced while the buffer grows shows up in the comparison.
  for (int line = 0; sent.size() < 300'000; ++line) {
    sent += "line " + std::to_string(line) + "\n";
  }
  // The writer needs its own thread because a pipe holds far less than 300,000 bytes by default,
  // and a write to a full one waits for a reader. The closure owns the write end: the reader sees
  // the end of the stream only once that end is closed, so it must not outlive the writing.
  std::thread writer([&sent, writing = FileDescriptor(ends[1])] {
    // A write to a pipe may take only part of what it is given, so the offset moves on by the
    // count returned.
    for (std::size_t offset = 0; offset < sent.size();) {
      const ssize_t count = ::write(writing.get(), sent.data() + offset, sent.size() - offset);
      if (count <= 0) {
        return;
      }
      offset += static_cast<std::size_t>(count);
    }
  });
  // The limit lies well above what is sent, so the end of the stream stops the read and not the
  // limit.
  auto read = readSavedScanBytes(reading, "pipe", 1'000'000);
  // Joined before the assertion, because a failed ASSERT leaves the function and destroying a
  // thread that is still joinable ends the process.
  writer.join();
  ASSERT_TRUE(read);
  // Compared inside EXPECT_TRUE so that a failure does not print both long strings.
  EXPECT_TRUE(*read == sent);
}

// --- the nesting check ------------------------------------------------------------------------

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The check only counts depth: it does not match kinds of brackets or judge whether the text is
// JSON. It passes when the deepest point is at most the limit.
TEST(SavedScanImport, TheNestingCheckCountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    std::int64_t limit;
    bool passes;
  };
  // In the mixed case the depth runs 1, 2, 1, 0, 1, 2, so a limit of 2 passes. In the case with
  // the escaped backslash the string has ended before the three openers, which take the depth to 4
  // against a limit of 1. An unterminated string hides everything after it, leaving 1. A limit of
  // 0 admits text without brackets but not a single opener.
  const Case cases[] = {
      {nested(512), 512, true},
      {nested(513), 512, false},
      {nested(40), 40, true},
      {nested(41), 40, false},
      {"[\"" + std::string(600, '[') + "\"]", 2, true},       // brackets inside a string
      {R"(["a\"[[["])", 1, true},                              // an escaped quote does not end the string
      {R"(["a\\"[[[])", 1, false},                             // an escaped backslash before a quote does
      {"]]]]}}}}[[", 2, true},                                 // closers alone leave the depth at 0
      {"[{]}{[", 2, true},                                     // either closer closes either opener
      {"[\"unterminated [[[[", 1, true},
      {"", 0, true},
      {"[", 0, false},
  };
  for (const Case& c : cases) {
    const auto checked = SavedScanDocumentCodec::checkNestingDepth(c.text, c.limit);
    EXPECT_EQ(checked.has_value(), c.passes) << c.text;
    // error() may be read only where the check really failed; a wrong pass has already been
    // reported by the line above. The error names the limit, not the depth reached.
    if (!c.passes && !checked) {
      EXPECT_EQ(checked.error(), (Error{Error::JsonTooDeep{c.limit}})) << c.text;
    }
  }
  // Unbalanced text gets past the check; the decoder refuses it.
  auto decoded = SavedScanDocumentCodec::decode("]]]", kDefaults);
  // Three closers never raise the depth above 0, so the refusal has to come from the JSON decoder,
  // as the alternative checked next shows.
  ASSERT_FALSE(decoded);
  EXPECT_TRUE(std::holds_alternative<JsonDecodeError>(decoded.error().failure));
}

// The check looks at blocks of bytes at once: a string's quote, an escape or a bracket gives the
// same answer wherever it falls within a block or across two.
TEST(SavedScanImport, TheNestingCheckAnswersAlikeAtEveryOffset) {
  struct Case {
    std::string text;
    std::int64_t limit;
    bool passes;
  };
  // In the third case the string holds an escaped backslash, an escaped quote and two openers,
  // none of which count; the real openers reach exactly 4. The fourth adds one more array, reaches
  // 5 and fails under the same limit. The last two share a text that is 3 deep, tried with limits
  // of 3 and 2, so a bracket wrongly counted or missed changes one of the answers.
  const Case cases[] = {
      {R"(["a\"[[["])", 1, true},                         // an escaped quote does not end the string
      {R"(["a\\"[[[])", 1, false},                       // an escaped backslash before a quote does
      {R"({"k":["\\\"{[",{"x":[]}]})", 4, true},         // escapes in a row, then real nesting
      {R"({"k":["\\\"{[",{"x":[[]]}]})", 4, false},
      {"[\"" + std::string(40, '{') + "\"]", 1, true},  // brackets inside a string, over blocks
      {std::string(20, '[') + std::string(20, ']'), 19, false},
      {R"({"name":")" + std::string(30, '[') + R"(","more":[[]]})", 3, true},  // a string across blocks
      {R"({"name":")" + std::string(30, '[') + R"(","more":[[]]})", 2, false},
  };
  for (const Case& c : cases) {
    // 34 offsets put the start of each case at every position of a block of up to 32 bytes, and
    // beyond it.
    for (std::size_t offset = 0; offset < 34; ++offset) {
      // Spaces never change the depth. The trailing run is 0, 7 or 14 long, so the tail left after
      // the last full block varies too: at offset 5 it is 5 % 3 * 7 = 14.
      const std::string text = std::string(offset, ' ') + c.text + std::string(offset % 3 * 7, ' ');
      EXPECT_EQ(SavedScanDocumentCodec::checkNestingDepth(text, c.limit).has_value(), c.passes)
          << c.text << " at " << offset;
    }
  }
}

TEST(SavedScanImport, TheByteLimitAllowsExactlyTheLimit) {
  EXPECT_TRUE(SavedScanDocumentCodec::checkByteLimit("12345", 5));
  // The error is read directly, so these calls must fail. Below, even the empty text is over a
  // limit of -1, since 0 is greater than -1, and the limit is reported as given and not raised to
  // 0.
  EXPECT_EQ(SavedScanDocumentCodec::checkByteLimit("123456", 5).error(), (Error{Error::InputTooLarge{5}}));
  EXPECT_EQ(SavedScanDocumentCodec::checkByteLimit("", -1).error(), (Error{Error::InputTooLarge{-1}}));
}

TEST(SavedScanImport, TreesDeeperThanTheNestingLimitAllowsFailAsTooDeepText) {
  // The document's object is one level, and each level of the tree adds a node object and its
  // children array. A chain of 255 gives 2 * 255 + 1 = 511 levels and fits in 512.
  auto deepest = SavedScanDocumentCodec::decode(textOf(documentWithRoot(testing::nodeChain(255))), kDefaults);
  EXPECT_TRUE(deepest) << deepest.error().message();
  // One node more gives 513 levels. The tree is still far from the policy's depth of 1024, so the
  // text's nesting is what refuses it.
  auto tooDeep = SavedScanDocumentCodec::decode(textOf(documentWithRoot(testing::nodeChain(256))), kDefaults);
  EXPECT_EQ(validationFailure(tooDeep), (Error{Error::JsonTooDeep{512}}));
  // A policy's own depth limit is never met in text: 2t + 1 nesting levels carry a tree t deep.
  const std::string fiveDeep = textOf(documentWithRoot(testing::nodeChain(5)));
  EXPECT_EQ(validationFailure(SavedScanDocumentCodec::decode(fiveDeep, SavedScanImportPolicy::make(1 << 20, 100, 10))),
            (Error{Error::JsonTooDeep{10}}));
  // 2 * 5 + 1 = 11 levels, so a limit of 11 is the smallest that lets this chain through as text.
  EXPECT_TRUE(SavedScanDocumentCodec::decode(fiveDeep, SavedScanImportPolicy::make(1 << 20, 100, 11)));
}

// --- validation order -------------------------------------------------------------------------

TEST(SavedScanImport, ValidationReportsTheFirstFaultInItsOrder) {
  // Each case changes a fresh sample and names the one error expected. Where a case plants several
  // faults, the expected one shows which check comes first.
  struct Case {
    const char* title;
    std::function<void(SavedScanDocument&)> change;
    Error expected;
    SavedScanImportPolicy policy = kDefaults;
    bool throughText = true;  // false where the text's nesting limit would refuse it first
  };
  // Gives a node two faulty children with different names, so the repeated-name check stays quiet
  // and the error reveals which child was visited first.
  const auto both = [](SavedScanNode& node) {
    node.children = {fileNode("x", -1), fileNode("y", -2)};
  };
  // The order fixed here is identifier, schema version, source label, root name, then the nodes. A
  // node's list of children is checked for repeated names before any child's own values. The
  // sample has four nodes, the root, a.txt, src and main.cpp, on three levels, so limits of 3
  // nodes and a depth of 2 are each just exceeded.
  const Case cases[] = {
      {"schema 2 and a wrong identifier",
       [](SavedScanDocument& d) {
         d.schemaVersion = 2;
         d.formatIdentifier = "com.example.other";
       },
       Error{Error::InvalidFormatIdentifier{"com.example.other"}}},
      {"schema 2", [](SavedScanDocument& d) { d.schemaVersion = 2; }, Error{Error::UnsupportedSchemaVersion{2}}},
      {"a label of white space and line breaks",
       [](SavedScanDocument& d) {
         // The label and the root name are both blank here, so the answer shows that the label is
         // checked first. White space outside ASCII counts as blank too.
         d.sourceRoot.label = " \t\r\n\xC2\xA0\xE2\x80\xA8\xE3\x80\x80";
         d.root.name = NodeName(" ");
       },
       Error{Error::EmptySourceLabel{}}},
      {"a root named by a single space", [](SavedScanDocument& d) { d.root.name = NodeName(" "); }, Error{Error::EmptyRootName{}}},
      {"repeated names before the children's own values",
       [](SavedScanDocument& d) { d.root.children = {fileNode("a", -1), fileNode("a", -1)}; },
       Error{Error::DuplicateChildName{"/home/ann/Projects", "a"}}},
      {"the last child is visited first", [&](SavedScanDocument& d) { both(d.root); }, Error{Error::NegativeSize{"y"}}},
      {"a negative file count", [](SavedScanDocument& d) { d.root.children[1].children[0].fileCount = -3; },
       Error{Error::NegativeFileCount{"main.cpp"}}},
      {"a file count the index cannot hold",
       [](SavedScanDocument& d) { d.root.children[0].fileCount = std::int64_t{1} << 60; },
       Error{Error::FileCountTooLarge{"a.txt"}}},
      {"more nodes than the limit", [](SavedScanDocument&) {}, Error{Error::TooManyNodes{3}},
       SavedScanImportPolicy::make(1 << 20, 3, 1024)},
      {"any node beyond a limit of 0", [](SavedScanDocument&) {}, Error{Error::TooManyNodes{0}},
       SavedScanImportPolicy::make(1 << 20, 0, 1024)},
      {"a node deeper than the limit", [](SavedScanDocument&) {}, Error{Error::TreeTooDeep{2}},
       SavedScanImportPolicy::make(1 << 20, 100, 2), false},
      {"a child named \"\"", [](SavedScanDocument& d) { d.root.children[0].name = NodeName(""); },
       Error{Error::InvalidChildName{""}}},
      {"a child named \".\"", [](SavedScanDocument& d) { d.root.children[0].name = NodeName("."); },
       Error{Error::InvalidChildName{"."}}},
      {"a child named \"..\" deep down", [](SavedScanDocument& d) { d.root.children[1].children[0].name = NodeName(".."); },
       Error{Error::InvalidChildName{".."}}},
      {"a child name holding a slash", [](SavedScanDocument& d) { d.root.children[0].name = NodeName("../../etc"); },
       Error{Error::InvalidChildName{"../../etc"}}},
      {"a child name holding NUL", [](SavedScanDocument& d) { d.root.children[0].name = NodeName(std::string_view("a\0b", 3)); },
       Error{Error::InvalidChildName{std::string("a\0b", 3)}}},
      {"a folder marked as a file keeps its children",
       [](SavedScanDocument& d) { d.root.children[1].kind = NodeKind::file; }, Error{Error::FileWithChildren{"src"}}},
      {"a root marked as a file keeps its children", [](SavedScanDocument& d) { d.root.kind = NodeKind::file; },
       Error{Error::FileWithChildren{"/home/ann/Projects"}}},
  };
  for (const Case& c : cases) {
    SavedScanDocument document = sampleDocument();
    c.change(document);
    // The document goes through two doors, its text and validate() itself, and both must name the
    // same fault. The depth case skips the text: three levels need 7 nesting levels, and a depth
    // limit of 2 would refuse that as JsonTooDeep.
    if (c.throughText) {
      EXPECT_EQ(validationFailure(SavedScanDocumentCodec::decode(textOf(document), c.policy)), c.expected) << c.title;
    }
    EXPECT_EQ(document.validate(c.policy).error(), c.expected) << c.title;
  }
  SavedScanDocument withoutWarnings = sampleDocument();
  // The list of warnings may be empty; only a warning with an unknown value is refused, and that
  // by the decoder.
  withoutWarnings.privacyWarnings.clear();
  EXPECT_TRUE(SavedScanDocumentCodec::decode(textOf(withoutWarnings), kDefaults));
  auto oddButSingleNames = sampleDocument();
  // Dots beyond the two special names, a leading dot, a backslash and a byte that is not UTF-8 are
  // all accepted. A name must be a single path component, not a tidy one.
  oddButSingleNames.root.children = {fileNode("..."), fileNode(".a"), fileNode("a\\b"), fileNode("\xFF")};
  EXPECT_TRUE(SavedScanDocumentCodec::decode(textOf(oddButSingleNames), kDefaults));
  EXPECT_EQ(Error{Error::FileWithChildren{"src"}}.codeText(), "file_with_children");
  EXPECT_EQ(Error{Error::InvalidChildName{".."}}.message(),
            "The saved scan lists an item named \"..\", which is not a single name.");
  auto largest = sampleDocument();
  // One below the refused count of 2^60. The root keeps its own count of 2, so validation does not
  // require a parent's figure to match its children's.
  largest.root.children[0].fileCount = (std::int64_t{1} << 60) - 1;
  EXPECT_TRUE(largest.validate(kDefaults));
}

// --- what the decoder refuses -----------------------------------------------------------------

TEST(SavedScanImport, TheDecoderNamesTheKeyAtFault) {
  const std::string text = textOf(sampleDocument());
  // Changes the first match only, so a piece of text that occurs more than once stands for its
  // first place in the written text: the first "children":[] is that of a.txt, as the expected key
  // path says.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    const auto at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return changed.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it is out of
  // range, while a fraction or a quoted number has the wrong type. A null for a required key
  // counts as a missing key. Faults come out in the order of the text: {"root":1} fails at root
  // before the trailing word matters, whereas a whole document followed by a stray x is invalid
  // JSON with no key path.
  const Case cases[] = {
      {replaced(R"("kind":"file")", R"("kind":"folder")"), JsonDecodeErrorCode::unknownRawValue,
       "root.children[0].kind"},
      {replaced("contains_sensitive_paths_and_filenames", "other"), JsonDecodeErrorCode::unknownRawValue,
       "privacyWarnings[0]"},
      {replaced(R"("sizeBytes":700)", R"("sizeBytes":"700")"), JsonDecodeErrorCode::wrongType,
       "root.children[1].children[0].sizeBytes"},
      {replaced(R"("sizeBytes":700)", R"("sizeBytes":7.5)"), JsonDecodeErrorCode::wrongType,
       "root.children[1].children[0].sizeBytes"},
      {replaced(R"("sizeBytes":700)", R"("sizeBytes":9223372036854775808)"), JsonDecodeErrorCode::valueOutOfRange,
       "root.children[1].children[0].sizeBytes"},
      {replaced(R"("sizeBytes":700)", R"("other":700)"), JsonDecodeErrorCode::missingKey,
       "root.children[1].children[0].sizeBytes"},
      {replaced(R"("capturedAt":"2025-06-15T15:06:40.5Z")", R"("capturedAt":771692800.5)"),
       JsonDecodeErrorCode::wrongType, "capturedAt"},
      {replaced("E621E1F8-C36C", "not-a-uuid"), JsonDecodeErrorCode::malformedText, "documentID"},
      {replaced(R"("name":"a.txt")", R"("name":"a.txt","nameBase64":"%%%")"), JsonDecodeErrorCode::malformedText,
       "root.children[0].nameBase64"},
      {replaced(R"("kind":"directory","label")", R"("kind":"disk","label")"), JsonDecodeErrorCode::unknownRawValue,
       "sourceRoot.kind"},
      {replaced(R"("schemaVersion":1)", R"("schemaVersion":null)"), JsonDecodeErrorCode::missingKey, "schemaVersion"},
      {replaced(R"("children":[])", R"("children":{})"), JsonDecodeErrorCode::wrongType, "root.children[0].children"},
      {replaced(R"("children":[])", R"("children":[7])"), JsonDecodeErrorCode::wrongType,
       "root.children[0].children[0]"},
      {replaced(R"("outcome":"in_progress")", R"("outcome":"sideways")"), JsonDecodeErrorCode::unknownRawValue,
       "coverage.outcome"},
      {"[]", JsonDecodeErrorCode::wrongType, ""},
      {"{\"root\":1} trailing", JsonDecodeErrorCode::wrongType, "root"},
      {text + " x", JsonDecodeErrorCode::invalidJson, ""},
  };
  for (const Case& c : cases) {
    // Calls the JSON reader itself, which takes no policy and returns its own error type, so no
    // limit or validation rule can answer first.
    auto decoded = readSavedScanDocumentJson(c.text);
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error().code, c.code) << c.text;
    EXPECT_EQ(decoded.error().keyPath, c.keyPath) << c.text;
  }
}

// Keys are told apart by length and first letter, then compared a word at a time: a key one
// letter off anywhere is unknown, and the key it stood for is missing.
TEST(SavedScanImport, AKeyOneLetterOffIsUnknown) {
  const std::string text = textOf(sampleDocument());
  for (const std::string_view key : {"kind", "name", "children", "fileCount", "modifiedAt", "sizeBytes", "capturedAt",
                                     "schemaVersion", "privacyWarnings", "formatIdentifier"}) {
    // The quotes and the colon keep the search to keys; the bare word could also turn up inside a
    // value or a longer key.
    const std::string quoted = "\"" + std::string(key) + "\":";
    for (std::size_t place = 0; place < key.size(); ++place) {
      std::string changed = text;
      // find gives the opening quote, so 1 more is the key's first letter. With "kind" and place 0
      // the text then holds "Kind".
      changed[changed.find(quoted) + 1 + place] ^= 0x20;  // the letter in the other case
      auto decoded = readSavedScanDocumentJson(changed);
      ASSERT_FALSE(decoded) << key << " changed at " << place;
      EXPECT_EQ(decoded.error().code, JsonDecodeErrorCode::missingKey) << key << " changed at " << place;
      // The first match may sit in the document's own object or in a nested one, so the path is
      // either the bare key or ends in a dot and the key.
      EXPECT_TRUE(decoded.error().keyPath == key || decoded.error().keyPath.ends_with("." + std::string(key)))
          << key << " changed at " << place << ": " << decoded.error().keyPath;
    }
  }
}

TEST(SavedScanImport, TheDecoderTakesKeysInAnyOrderAndSkipsWhatItDoesNotKnow) {
  SavedScanDocument document = sampleDocument();
  document.root.children[0].name = NodeName("caf\xE9");  // not UTF-8: travels as its bytes
  document.sourceRoot.label = "\xFF";
  // Unknown keys are skipped with everything nested in them, at the top and inside a node. The
  // UUID is accepted in lower case, and 16:06:40.5+01:00 is the same moment as 15:06:40.5Z in the
  // sample.
  const std::string text =
      R"({"extra":{"deep":[[{"x":[true,null,1.5]}]]},"sourceRoot":{"labelBase64":"/w==","label":"?","kind":"directory"},)"
      R"("schemaVersion":1,"storageAccounting":null,"privacyWarnings":["contains_sensitive_paths_and_filenames"],)"
      R"("root":{"sizeBytes":705,"name":"/home/ann/Projects","modifiedAt":"2023-11-14T22:15:00.25Z","kind":"directory",)"
      R"("fileCount":2,"children":[{"name":"x","nameBase64":"Y2Fm6Q==","kind":"file","sizeBytes":5,"fileCount":1,)"
      R"("modifiedAt":"2023-11-14T22:13:20Z","children":[],"unknown":[1,2]},{"children":[{"children":[],"fileCount":1,)"
      R"("kind":"file","modifiedAt":"2023-11-14T22:13:20Z","name":"main.cpp","sizeBytes":700}],"fileCount":1,)"
      R"("kind":"directory","modifiedAt":"2023-11-14T22:15:00.25Z","name":"src","sizeBytes":700}]},)"
      R"("formatIdentifier":"com.norrick.Quorrel.saved-scan","documentID":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f",)"
      R"("coverage":{"source":"initial","outcome":"in_progress","publishedVersion":0},"capturedAt":"2025-06-15T16:06:40.5+01:00"})";
  auto decoded = SavedScanDocumentCodec::decode(text, kDefaults);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(*decoded, document);

  // The storage accounting is read as its own record, and its faults are named inside its key.
  const std::string textBeforeEnd = textOf(document).substr(0, textOf(document).size() - 1);
  const StorageAccountingResult accounting = testing::sampleStorageAccounting();
  // The text has lost its closing brace, so a further key can be appended and the brace put back.
  auto accounted = SavedScanDocumentCodec::decode(
      textBeforeEnd + R"(,"storageAccounting":)" + accounting.toJson().dump() + "}", kDefaults);
  ASSERT_TRUE(accounted) << accounted.error().message();
  EXPECT_EQ(accounted->storageAccounting, accounting);
  // An explicit null means the same as no accounting at all, not an empty record.
  auto asNull = SavedScanDocumentCodec::decode(textBeforeEnd + R"(,"storageAccounting":null})", kDefaults);
  ASSERT_TRUE(asNull) << asNull.error().message();
  EXPECT_EQ(asNull->storageAccounting, std::nullopt);
  // Faults are planted in a copy of a valid record, so each has exactly one thing wrong with it.
  nlohmann::json unknownScope = accounting.toJson();
  unknownScope["scanScope"] = "sideways";
  nlohmann::json withoutEvidence = accounting.toJson();
  withoutEvidence.erase("evidence");
  struct Fault {
    std::string accountingText;
    JsonDecodeErrorCode code;
    std::string keyPath;
  };
  const Fault faults[] = {
      {"[]", JsonDecodeErrorCode::wrongType, "storageAccounting"},
      {unknownScope.dump(), JsonDecodeErrorCode::unknownRawValue, "storageAccounting.scanScope"},
      {withoutEvidence.dump(), JsonDecodeErrorCode::missingKey, "storageAccounting.evidence"},
  };
  for (const Fault& fault : faults) {
    auto refused = readSavedScanDocumentJson(textBeforeEnd + R"(,"storageAccounting":)" + fault.accountingText + "}");
    ASSERT_FALSE(refused) << fault.accountingText;
    EXPECT_EQ(refused.error().code, fault.code) << fault.accountingText;
    EXPECT_EQ(refused.error().keyPath, fault.keyPath) << fault.accountingText;
  }
}

// --- the index tree -----------------------------------------------------------------------------

TEST(SavedScanImport, TheRebuiltIndexTreeKeepsStoredFiguresAndOneChildPerName) {
  // The children are given out of order, and the figures set next do not match them, so a tree
  // that sorted nothing or added up sizes again would be noticed.
  SavedScanNode root = folderNode("/data", {fileNode("b", 4), fileNode("a", 2), folderNode("sub", {})});
  root.sizeBytes = 999;  // not recomputed
  root.fileCount = 77;
  root.children.push_back(fileNode("a", 555));  // unvalidated: the first "a" wins
  const IndexNode tree = root.indexTree();
  EXPECT_EQ(tree.name(), "/data");
  EXPECT_EQ(tree.size(), 999);
  EXPECT_EQ(tree.fileCount(), 77);
  EXPECT_EQ(tree.kind(), NodeKind::directory);
  // A saved scan carries no device or inode, so the rebuilt nodes have no identity and the raw
  // numbers read 0.
  EXPECT_FALSE(tree.filesystemIdentity());
  EXPECT_EQ(tree->filesystemDevice(), 0u);
  // Four children go in and three come out, since the second "a" is dropped.
  ASSERT_EQ(tree.children().size(), 3u);
  const IndexNodeView a = tree.children()[0];
  EXPECT_EQ(a.name(), "a");
  // 2 is the size of the first "a"; 555 here would mean that the later duplicate had replaced it.
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a.mtime(), testing::moment(1'700'000'000));
  EXPECT_EQ(a->filesystemInode(), 0u);
  EXPECT_EQ(tree.children()[2].kind(), NodeKind::directory);
}

}  // namespace
}  // namespace quorrel
