#pragma once

#include <sys/stat.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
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

}  // namespace quorrel::bench
