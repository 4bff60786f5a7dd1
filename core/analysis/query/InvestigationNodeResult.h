#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationQueryResult.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A search result as a viewer holds it: the counts of InvestigationQueryResult, and its matches
// as nodes of the tree searched, whose path, name and extension are made only when a row is read,
// so a hundred thousand matches cost no records up front. It keeps the searched subtrees alive:
// a row reads the same after the tree it came from has changed. A result of records (read back or
// made by hand) answers the same from them. Copies share the rows.
class InvestigationNodeResult {
 public:
  // The kept matches as nodes, first in result order first. Each lies in a folder whose chain of
  // parents ends at a walk's start, reported under its path; a walk's start matched itself is a
  // row in its own folder. The starts keep every node here alive.
  struct Listing {
    static constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();
    struct Folder {
      const IndexNodeStorage* node;  // null for a walk's start, read from its own handle
      std::uint32_t parent;  // kNoFolder for a walk's start
      std::uint32_t start;   // a walk's start: its place in starts
    };
    struct Row {
      const IndexNodeStorage* node;  // null for a walk's start
      std::uint32_t folder;
      bool isWalkStart;
    };
    struct Start {
      IndexNode node;
      std::string path;
    };
    std::vector<Start> starts;
    std::vector<Folder> folders;
    std::vector<Row> rows;
  };

  std::int64_t totalMatched = 0;  // passed the filters, kept or not
  std::int64_t visitedNodes = 0;
  bool truncated = false;  // totalMatched exceeds the query's maximumResults

  InvestigationNodeResult() = default;
  InvestigationNodeResult(std::int64_t matched, std::int64_t visited, bool isTruncated, Listing listing);
  // Implicit: wherever a result is asked for, its records, or its matches alone, will do.
  InvestigationNodeResult(InvestigationQueryResult records);
  InvestigationNodeResult(std::vector<InvestigationMatch> matches);

  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  // The row's match as a record, and its path alone; `row` below size().
  InvestigationMatch match(std::size_t row) const;
  std::string path(std::size_t row) const;
  // The first row whose path is `path`, byte for byte.
  std::optional<std::size_t> rowOf(std::string_view path) const;
  // Every match as a record, with the counts.
  InvestigationQueryResult records() const;
  // What the rows hold, without their paths: the tree they point into is the index's.
  std::size_t retainedBytes() const noexcept;

 private:
  std::optional<std::size_t> nodeRowOf(std::string_view path) const;

  std::vector<InvestigationMatch> matches_;  // a result of records
  std::shared_ptr<const Listing> listing_;   // a result of nodes
};

}  // namespace quorrel
