#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "platform/fs/FilePath.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"
#include "tests/TestDataDirectory.h"

// Random mutations of valid documents fed to decode, under a fixed seed and a few seconds'
// budget. Run in the sanitizer build (label "fuzz"), where a read past a buffer, a leak or
// undefined behaviour fails the test. Whatever decodes must also survive a round trip.

namespace quorrel {
namespace {

using testing::fileNode;
using testing::folderNode;

constexpr auto kBudget = std::chrono::seconds(4);
constexpr std::size_t kMaximumIterations = 200'000;
constexpr std::uint32_t kSeed = 20'240'611;

std::vector<std::string> seedTexts() {
  std::vector<std::string> seeds{writeSavedScanDocumentJson(testing::sampleDocument())};
  SavedScanDocument odd = testing::documentWithRoot(folderNode(
      "/r", {fileNode("caf\xE9"), fileNode("new\nline\t\"q\"\\"), folderNode("d", {folderNode("e", {fileNode("f")})})}));
  odd.sourceRoot.label = "\xFF\xFE";
  odd.storageAccounting = testing::sampleStorageAccounting();
  std::ifstream coverage(std::string(QUORREL_TEST_DATA_DIR) + "/coverage/full-scan-coverage-snapshot.json");
  std::stringstream coverageText;
  coverageText << coverage.rdbuf();
  if (auto parsed = nlohmann::json::parse(coverageText.str(), nullptr, false); !parsed.is_discarded()) {
    if (auto snapshot = ScanCoverageSnapshot::fromJson(parsed)) {
      odd.coverage = *snapshot;
    }
  }
  seeds.push_back(writeSavedScanDocumentJson(odd));
  seeds.push_back(writeSavedScanDocumentJson(testing::documentWithRoot(testing::nodeChain(40))));
  return seeds;
}

// Documents of trees no file system holds: each must be refused, and whatever a mutation makes of
// them must be refused or decode soundly.
std::vector<std::string> impossibleTreeTexts() {
  std::vector<std::string> texts;
  for (const std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                      std::string_view("a/b"), std::string_view("a\0b", 3)}) {
    texts.push_back(writeSavedScanDocumentJson(testing::documentWithRoot(folderNode("/r", {fileNode(name)}))));
  }
  SavedScanNode fileRoot = folderNode("/r", {fileNode("a")});
  fileRoot.kind = NodeKind::file;
  texts.push_back(writeSavedScanDocumentJson(testing::documentWithRoot(std::move(fileRoot))));
  return texts;
}

// Whether every name below the root is one path component and no file has children.
bool isPossibleTree(const SavedScanNode& node, bool isRoot) {
  if ((!isRoot && !isSinglePathComponent(node.name.view())) ||
      (node.kind != NodeKind::directory && !node.children.empty())) {
    return false;
  }
  return std::ranges::all_of(node.children, [](const SavedScanNode& child) { return isPossibleTree(child, false); });
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  std::string mutate(std::string text, const std::vector<std::string>& seeds) {
    const int rounds = 1 + pick(4);
    for (int round = 0; round < rounds && !text.empty(); ++round) {
      const std::size_t at = pick(text.size());
      switch (pick(8)) {
        case 0:  // flip bits of one byte
          text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
          break;
        case 1:  // a random byte
          text.insert(at, 1, static_cast<char>(pick(256)));
          break;
        case 2:  // drop a span
          text.erase(at, 1 + pick(16));
          break;
        case 3:  // repeat a span (deeper nesting, repeated keys)
          text.insert(at, text.substr(at, 1 + pick(64)));
          break;
        case 4: {  // a token that means something to a JSON reader
          static const char* const kTokens[] = {"{", "}", "[", "]", "\"", "\\", ",", ":", "null", "-1", "1e999",
                                                "18446744073709551616", "\\u0000", "\\ud800", "0.5", "true", "\xC0\x80"};
          text.insert(at, kTokens[pick(std::size(kTokens))]);
          break;
        }
        case 5:  // cut the text short
          text.resize(at);
          break;
        case 6: {  // splice in a piece of another document
          const std::string& other = seeds[pick(seeds.size())];
          const std::size_t from = pick(other.size());
          text.insert(at, other.substr(from, 1 + pick(200)));
          break;
        }
        default:  // swap two bytes
          std::swap(text[at], text[pick(text.size())]);
          break;
      }
    }
    return text;
  }

  SavedScanImportPolicy policy() {
    if (pick(4) != 0) {
      return SavedScanImportPolicy::defaultPolicy();
    }
    return SavedScanImportPolicy::make(static_cast<std::int64_t>(pick(20'000)), static_cast<std::int64_t>(pick(50)),
                                       static_cast<std::int64_t>(pick(120)));
  }

 private:
  std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

  std::mt19937 random_;
};

TEST(SavedScanDecodeFuzz, MutatedDocumentsDecodeOrFailWithATypedError) {
  std::vector<std::string> seeds = seedTexts();
  ASSERT_EQ(seeds.size(), 3u);
  for (const std::string& seed : seeds) {
    ASSERT_TRUE(SavedScanDocumentCodec::decode(seed, SavedScanImportPolicy::defaultPolicy()));
  }
  for (std::string& text : impossibleTreeTexts()) {
    ASSERT_FALSE(SavedScanDocumentCodec::decode(text, SavedScanImportPolicy::defaultPolicy())) << text;
    seeds.push_back(std::move(text));
  }
  Mutator mutator(kSeed);
  const auto start = std::chrono::steady_clock::now();
  std::size_t iterations = 0;
  std::size_t decoded = 0;
  while (iterations < kMaximumIterations && std::chrono::steady_clock::now() - start < kBudget) {
    iterations += 1;
    const std::string text = mutator.mutate(seeds[iterations % seeds.size()], seeds);
    const SavedScanImportPolicy policy = mutator.policy();
    auto document = SavedScanDocumentCodec::decode(text, policy);
    if (!document) {
      EXPECT_FALSE(document.error().codeText().empty());
      EXPECT_FALSE(document.error().message().empty());
      continue;
    }
    decoded += 1;
    EXPECT_TRUE(isPossibleTree(document->root, true)) << text;
    // Whatever was accepted writes and reads back the same, unless export's stricter depth
    // limit refuses it.
    auto again = SavedScanDocumentCodec::encode(*document, testing::roomyPolicy());
    if (again) {
      EXPECT_EQ(SavedScanDocumentCodec::decode(*again, testing::roomyPolicy()), *document) << text;
    }
  }
  EXPECT_GT(iterations, 100u);
  std::cout << "[ fuzz     ] " << iterations << " mutations, " << decoded << " still decoded\n";
}

}  // namespace
}  // namespace quorrel
