/*
 * Damages valid baseline files at random and checks that decoding either fails with an error or
 * yields a sound tree. One group of seeds must decode and another must be refused; both then join
 * one list, from which the mutator derives each input. Every input is decoded twice, once keeping
 * the item records and once only checking them, and the two results must agree. A tree that
 * decodes is walked once to gather facts, which are compared with the limits and counts the
 * document reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "platform/fs/FilePath.h"
#include "tests/core/documents/baseline/BaselineTestSupport.h"
#include "tests/core/index/tree/IndexTestSupport.h"

// Random mutations of valid starting-scan files fed to decode, under a fixed seed and a few
// seconds' budget. Run in the sanitizer build (label "fuzz"), where a read past the data, a leak
// or undefined behaviour fails the test. Whatever decodes must hold the reader's promises.

namespace quorrel {
namespace {

// Whichever limit is reached first ends the loop. The clock decides how many mutations run but not
// what they are: in one build, mutation 500 is the same on a slow machine and a fast one.
constexpr auto kFuzzBudget = std::chrono::seconds(4);
constexpr std::size_t kFuzzMaximumIterations = 300'000;
constexpr std::uint32_t kFuzzSeed = 20'261'214;

IndexNode fuzzFolder(const std::string& name, std::vector<IndexNode> children) {
  IndexNode node = testing::directory(name);
  for (IndexNode& child : children) {
    node.addChild(std::move(child));
  }
  return node;
}

std::vector<std::string> fuzzSeeds() {
  const IndexNode plain = fuzzFolder("/r", {testing::file("a", 5), fuzzFolder("d", {testing::file("e", 7)})});
  const IndexNode odd = fuzzFolder(
      "/mnt/\xA0", {testing::file("caf\xE9", 1), testing::file("\xFF", 2),
                    IndexNode("link", 3, testing::at(1), NodeKind::symlink, std::nullopt),
                    fuzzFolder("deep", {fuzzFolder("x", {fuzzFolder("y", {testing::file("z", 9)})})})});

  FilesystemMetadataSnapshot metadata;
  metadata.rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  metadata.coverage = {FilesystemMetadataCapturePolicy::bounded(1000), 5, 0, 1, 2, 3};
  // Without `everything` the record is known by device and inode under the snapshot's own root.
  // With it, the identity becomes a path under a different root, with no device or inode, and the
  // optional fields are filled, so one seed holds both forms.
  const auto bind = [&](IndexNodeView node, std::uint64_t inode, bool everything) {
    auto record = std::make_shared<FilesystemItemMetadata>();
    record->identity = {metadata.rootIdentity, 3, inode, std::nullopt, std::nullopt, 0};
    if (everything) {
      record->identity = {std::make_shared<const FilesystemRootIdentity>("path:/x"), std::nullopt, std::nullopt, 4,
                          "/mnt/\xA0/caf\xE9", 8};
      record->logicalSize = 11;
      record->creationDate = testing::at(1'600'000'000);
      record->accessDate = testing::at(-1);
      record->linkCount = 2;
      record->permissions = 0755;
      record->residency = FilesystemItemResidency::resident;
    }
    metadata.bind(node, record);
  };
  bind(odd, 1, false);
  bind(*odd.children().find("caf\xE9"), 2, true);
  bind(*odd.children().find("\xFF"), 2, false);

  std::vector<std::string> seeds;
  for (const auto& [tree, snapshot] :
       {std::pair{plain, FilesystemMetadataSnapshot::empty()}, std::pair{odd, metadata}}) {
    auto bytes = BaselineCodec::encode(tree, "key", testing::at(1'765'000'000), "1.0", snapshot);
    seeds.push_back(bytes.value_or(""));
  }
  // Version 1 has no metadata, so the body and each node pass false; the defaults would write
  // version 2 fields into a version 1 file.
  seeds.push_back(testing::BaselineBytes(1, 5.5)
                      .body(1, 4, false)
                      .node("r", 0, 4, 2, false)
                      .node("a", 1, 4, 0, false)
                      .node("b", 0, 0, 0, false)
                      .bytes());
  return seeds;
}

// Well-formed files of trees no file system holds: each must be refused, and so must be or
// decode soundly whatever a mutation makes of it.
std::vector<std::string> impossibleTreeSeeds() {
  std::vector<std::string> seeds;
  // The explicit length 3 keeps the zero byte and the `b` after it; a view made from the bare
  // literal would end at `a`.
  for (const std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                      std::string_view("a/b"), std::string_view("a\0b", 3)}) {
    seeds.push_back(testing::BaselineBytes().body(1, 1).node("/r", 0, 0, 1).node(name, 1, 1, 0).bytes());
  }
  // A file, then a link, with a child below it. The totals still fit the nodes (1 + 1 = 2 bytes,
  // then 0 + 1 = 1), so the child is the only thing out of place.
  seeds.push_back(testing::BaselineBytes().body(2, 2).node("/r", 1, 1, 1).node("a", 1, 1, 0).bytes());
  seeds.push_back(
      testing::BaselineBytes().body(2, 1).node("/r", 0, 0, 1).node("l", 2, 0, 1).node("a", 1, 1, 0).bytes());
  return seeds;
}

class BaselineMutator {
 public:
  explicit BaselineMutator(std::uint32_t seed) : random_(seed) {}

  // Applies one to four changes to its own copy of `bytes`. A cut or a dropped span can leave
  // nothing, which ends the rounds early because `pick` needs a bound of at least 1; the empty
  // string is then an input like any other. No file in `seeds` may be empty, for the same reason.
  std::string mutate(std::string bytes, const std::vector<std::string>& seeds) {
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int round = 0; round < rounds && !bytes.empty(); ++round) {
      const std::size_t at = pick(bytes.size());
      switch (pick(8)) {
        case 0:  // flip a bit
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8)));
          break;
        case 1:  // a random byte
          bytes.insert(at, 1, static_cast<char>(pick(256)));
          break;
        case 2:  // drop a span
          bytes.erase(at, 1 + pick(8));
          break;
        case 3:  // repeat a span (more children, deeper nesting)
          bytes.insert(at, bytes.substr(at, 1 + pick(32)));
          break;
        case 4: {  // a large or long number where a count or length stood
          static const char* const kNumbers[] = {"\xff\xff\xff\xff\x0f", "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01",
                                                 "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f", "\xc1\x96\xb1\x02",
                                                 "\x80"};
          // The number goes in before this byte, whose high bit is now set, so that a varint read
          // from here runs on into what follows. None of the numbers holds a zero byte, so each C
          // string is inserted whole.
          bytes[at] = static_cast<char>(0x80 | pick(128));
          bytes.insert(at, kNumbers[pick(std::size(kNumbers))]);
          break;
        }
        case 5:  // cut short
          bytes.resize(at);
          break;
        case 6: {  // splice in a piece of another file
          const std::string& other = seeds[pick(seeds.size())];
          bytes.insert(at, other.substr(pick(other.size()), 1 + pick(40)));
          break;
        }
        default:  // swap two bytes
          std::swap(bytes[at], bytes[pick(bytes.size())]);
          break;
      }
    }
    return bytes;
  }

 private:
  // Uniform over 0 to bound - 1; a bound of 0 would wrap to the largest std::size_t. The standard
  // fixes the output of mt19937 but not that of the distribution, so another standard library may
  // draw other mutations from the same seed.
  std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

  std::mt19937 random_;
};

struct TreeFacts {
  std::int64_t nodes = 0;
  std::int64_t files = 0;
  std::int64_t depth = 0;
  bool ordered = true;
  bool possible = true;  // every name below the root is one component, and no file has children
};

// Visits a parent before its children, with the root at depth 0. Links count as files, as they do
// in the decoded count this is compared with. The root is spared the name check because it may be
// a path such as "/r".
void gather(const BaselineNode& node, std::int64_t depth, TreeFacts& facts) {
  facts.nodes += 1;
  facts.files += node.kind == NodeKind::directory ? 0 : 1;
  facts.depth = std::max(facts.depth, depth);
  facts.possible = facts.possible && (depth == 0 || isSinglePathComponent(node.name)) &&
                   (node.kind == NodeKind::directory || node.children.empty());
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    // Strictly less, so two siblings of one name also count as unordered.
    facts.ordered = facts.ordered && (i == 0 || node.children[i - 1].name < node.children[i].name);
    gather(node.children[i], depth + 1, facts);
  }
}

TEST(BaselineDecodeFuzz, MutatedFilesDecodeWholeOrFailWithATypedError) {
  std::vector<std::string> seeds = fuzzSeeds();
  for (const std::string& seed : seeds) {
    ASSERT_TRUE(BaselineCodec::decode(seed));
  }
  for (std::string& seed : impossibleTreeSeeds()) {
    ASSERT_FALSE(BaselineCodec::decode(seed));
    seeds.push_back(std::move(seed));
  }
  BaselineMutator mutator(kFuzzSeed);
  const auto start = std::chrono::steady_clock::now();
  std::size_t iterations = 0;
  std::size_t decoded = 0;
  while (iterations < kFuzzMaximumIterations && std::chrono::steady_clock::now() - start < kFuzzBudget) {
    iterations += 1;
    // With ten seeds, mutation 1 starts from seed 1 and mutation 10 from seed 0. The generator's
    // state carries over, so repeating a failing mutation means drawing all those before it too.
    const std::string bytes = mutator.mutate(seeds[iterations % seeds.size()], seeds);
    (void)BaselineCodec::peekCreatedAt(bytes);
    auto document = BaselineCodec::decode(bytes);
    // Reading only the tree checks the records as strictly: the same file reads or fails alike.
    const auto treeOnly = BaselineCodec::decode(bytes, BaselineCodec::ItemRecords::checkedOnly);
    // Ends the test on failure, because the code below reads both results after testing only
    // `document`.
    ASSERT_EQ(document.has_value(), treeOnly.has_value()) << "mutation " << iterations;
    if (!document) {
      EXPECT_FALSE(document.error().codeText().empty());
      EXPECT_FALSE(document.error().message().empty());
      EXPECT_TRUE(treeOnly.error() == document.error()) << document.error().message();
      continue;
    }
    decoded += 1;
    EXPECT_EQ(treeOnly->root, document->root);
    EXPECT_EQ(treeOnly->metadata.coverage, document->metadata.coverage);
    EXPECT_TRUE(treeOnly->metadata.keyByDepthFirstIndex.empty());
    TreeFacts facts;
    gather(document->root, 0, facts);
    EXPECT_TRUE(facts.ordered);
    EXPECT_TRUE(facts.possible);
    EXPECT_LE(facts.depth, BaselineCodec::kMaximumDepth);
    EXPECT_EQ(document->integrity.decodedFileCount, facts.files);
    EXPECT_LE(document->metadata.keyByDepthFirstIndex.size(), static_cast<std::size_t>(facts.nodes));
    EXPECT_EQ(document->metadata.coverage.capturedAssociationCount,
              static_cast<std::int64_t>(document->metadata.keyByDepthFirstIndex.size()));
  }
  // Guards against a run so slow that it tested next to nothing.
  EXPECT_GT(iterations, 100U);
  std::cout << "[ fuzz     ] " << iterations << " mutations, " << decoded << " still decoded\n";
}

}  // namespace
}  // namespace quorrel
