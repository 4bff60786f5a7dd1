#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// One listed child of the viewer's file list: its path, node, size text, how the active filter
// shows it, and the two marks its help text and badges explain.
struct FileTreeRow {
  std::string path;
  IndexNode node;
  std::string sizeText;
  InvestigationPresentationState::RowPresentation presentation = InvestigationPresentationState::RowPresentation::standard;
  bool isAggregatedInVisualization = false;  // a non-empty folder the visualisation draws as one tile
  bool isSystemManagedPath = false;

  // A rebuilt row that would look the same is equal: the node's kind counts, not its identity.
  friend bool operator==(const FileTreeRow& left, const FileTreeRow& right) {
    return left.path == right.path && left.sizeText == right.sizeText && left.presentation == right.presentation &&
           left.node.kind() == right.node.kind() &&
           left.isAggregatedInVisualization == right.isAggregatedInVisualization &&
           left.isSystemManagedPath == right.isSystemManagedPath;
  }
};

// The identity of one row list. The filter and aggregation sets are not part of it: their
// revisions stand for them. The storage is held, so its address is never another node's while
// the key lives.
struct FileTreeRowRequestKey {
  std::string parentPath;
  IndexNode storageIdentity;
  std::uint64_t investigationRevision = 0;
  std::uint64_t snapshotVersion = 0;
  std::int64_t aggregationRevision = 0;

  friend bool operator==(const FileTreeRowRequestKey& left, const FileTreeRowRequestKey& right) {
    return left.parentPath == right.parentPath && left.storageIdentity.isSameNode(right.storageIdentity) &&
           left.investigationRevision == right.investigationRevision &&
           left.snapshotVersion == right.snapshotVersion && left.aggregationRevision == right.aggregationRevision;
  }
};

// The children of `parent` (at `parentPath`) the filter lets through, as rows: larger first,
// then by path ignoring case, then by path bytes. Pure: any thread.
std::vector<FileTreeRow> makeFileTreeRows(const IndexNode& parent, std::string_view parentPath,
                                          const InvestigationPresentationState& investigation,
                                          const InvestigationPathSet& aggregatedPaths);

// Whether `path` lies in a system-managed location: "/usr", "/etc", "/proc" and the like or
// below one, ignoring case and after tidying "." and "..".
bool isSystemManagedPath(std::string_view path);

}  // namespace quorrel
