#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanDocumentWriter.h"
#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "core/index/tree/IndexNode.h"
#include "tests/core/coverage/storage/StorageAccountingTestSupport.h"

namespace quorrel::testing {

inline Timestamp moment(std::int64_t seconds, std::int64_t nanoseconds = 0) {
  return Timestamp(std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds));
}

inline SavedScanNode fileNode(std::string_view name, std::int64_t size = 10, std::int64_t fileCount = 1) {
  return {NodeName(name), NodeKind::file, size, moment(1'700'000'000), fileCount, {}};
}

// Children kept in the order given (documents read from anywhere need not be sorted).
inline SavedScanNode folderNode(std::string_view name, SavedScanNodes children) {
  SavedScanNode folder{NodeName(name), NodeKind::directory, 0, moment(1'700'000'100, 250'000'000), 0, {}};
  for (const SavedScanNode& child : children) {
    folder.sizeBytes += child.sizeBytes;
    folder.fileCount += child.fileCount;
  }
  folder.children = std::move(children);
  return folder;
}

inline SavedScanDocument documentWithRoot(SavedScanNode root) {
  return SavedScanDocument{SavedScanDocument::kCurrentSchemaVersion,
                           std::string(SavedScanDocument::kExpectedFormatIdentifier),
                           *Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                           moment(1'750'000'000, 500'000'000),
                           {ScanRootKind::directory, "Projects"},
                           std::move(root),
                           ScanCoverageSnapshot({}),
                           std::nullopt,
                           {SavedScanPrivacyWarning::containsSensitivePathsAndFilenames}};
}

inline SavedScanDocument sampleDocument() {
  return documentWithRoot(
      folderNode("/home/ann/Projects", {fileNode("a.txt", 5), folderNode("src", {fileNode("main.cpp", 700)})}));
}

// A whole-volume accounting with figures, provenance and evidence lines: every part of its record.
inline StorageAccountingResult sampleStorageAccounting() {
  return StorageAccountingCalculator::calculate(accountingInput({1000, 300, 400, 350, 500}));
}

// A tree of `depth` nested folders (the root at depth 1), as an index and as a document node.
inline IndexNode indexChain(std::int64_t depth) {
  IndexNode node("leaf", 0, moment(1), NodeKind::directory, std::nullopt);
  for (std::int64_t level = depth - 1; level >= 1; --level) {
    IndexNode parent(level == 1 ? "/root" : "d", 0, moment(1), NodeKind::directory, std::nullopt);
    parent.addChild(std::move(node));
    node = std::move(parent);
  }
  return node;
}

inline SavedScanNode nodeChain(std::int64_t depth) {
  SavedScanNode node = folderNode("leaf", {});
  for (std::int64_t level = depth - 1; level >= 1; --level) {
    node = folderNode(level == 1 ? "/root" : "d", {std::move(node)});
  }
  return node;
}

// Limits no test document reaches, so that one limit at a time can be tried.
inline SavedScanImportPolicy roomyPolicy() { return SavedScanImportPolicy::make(1LL << 32, 10'000'000, 1024); }

}  // namespace quorrel::testing
