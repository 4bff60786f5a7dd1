#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/tree/IndexNodeStorage.h"
#include "core/scanner/Scanner.h"

namespace quorrel::bench {

// `root` scanned into an index as the initial scan does (no metadata capture), for benchmarks
// that time work on a finished tree.
inline IndexNode scannedTree(const std::string& root, const struct stat& rootStat) {
  const auto policy = FilesystemMetadataCapturePolicy::disabled();
  ScanBuilder builder(root, std::nullopt, nullptr, HardlinkID::fromStat(rootStat), policy);
  Scanner scanner(root, ExclusionRules{}, {}, std::nullopt, policy, 0);
  ScanEventStream stream = scanner.events(false);
  std::thread consumer([&] {
    ScanEventIterator iterator = stream.makeIterator();
    while (auto event = iterator.next()) {
      if (auto* records = std::get_if<std::vector<ScanRecord>>(&*event)) {
        for (ScanRecord& record : *records) {
          builder.insert(record.path, record.logicalSize(), record.mtime, record.kind, std::move(record.metadata),
                         record.hardlink, record.metadataCaptureDisposition, record.fileLinkMultiplicity());
        }
      } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&*event)) {
        for (const ScanDirectoryCompletion& completion : *completions) {
          builder.completeDirectory(completion.path, completion.filesystemIdentity);
        }
      }
    }
  });
  consumer.join();
  return builder.finalize().root;
}

// The same tree with each file's length (st_size) as its size, as if its files were written out:
// the generated trees' files are sparse, so by their allocated sizes most folders take no space
// and a treemap of them has few tiles and no labels. Folders add up their children's.
inline IndexNode withLengthsAsSizes(IndexNodeView node, const std::string& path) {
  if (node.kind() != NodeKind::directory) {
    struct stat entry {};
    const std::int64_t length =
        node.kind() == NodeKind::file && ::lstat(path.c_str(), &entry) == 0 ? entry.st_size : node.size();
    return IndexNode(node.name(), length, node.mtime(), node.kind(), std::nullopt);
  }
  std::vector<IndexNode> children;
  std::int64_t size = 0;
  std::int64_t files = 0;
  for (const IndexNodeView child : node.children()) {
    children.push_back(withLengthsAsSizes(child, path + "/" + std::string(child.name())));
    size += children.back().size();
    files += children.back().fileCount();
  }
  IndexNodeStorage::Fields fields{node.name(), size, node.mtime(),
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false,
                                                                   static_cast<std::uint64_t>(files)),
                                  0, 0};
  return IndexNode::fromParts(fields, IndexNodeChildren::fromNodes(std::move(children)));
}

}  // namespace quorrel::bench
