#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Quorrel/layout/IcicleLayoutKey.h"
#include "Quorrel/layout/SunburstLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/savedscans/GrowthBaseline.h"
#include "Quorrel/search/FileKindConstituentQuery.h"
#include "Quorrel/viewer/model/ViewerVisualizationRequests.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

// The keys and requests of a viewer's derived results, one pair per pipeline. A key says which
// result a request is for (equal keys: the same result); the request carries what its work reads.
namespace quorrel {

// How many nodes a search or a file-kind list visits between two looks at its stop token.
inline constexpr std::int64_t investigationCancellationInterval = 256;

struct ViewerLayoutSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const ViewerLayoutSize&, const ViewerLayoutSize&) = default;
};

struct PendingLayoutRequest {
  TreemapLayoutKey key;
  ViewerLayoutSize size;
  double scale = 1;
  TreemapRequestPriority priority = TreemapRequestPriority::background;
};

struct SunburstPendingRequest {
  SunburstLayoutKey key;
  ViewerLayoutSize size;
  double scale = 1;
  TreemapRequestPriority priority = TreemapRequestPriority::background;
};

struct IciclePendingRequest {
  IcicleLayoutKey key;
  ViewerLayoutSize size;
  double scale = 1;
};

struct LeaderboardAggregationKey {
  std::string rootPath;
  std::string zoomedPath;
  std::uint64_t indexVersion = 0;
  std::int64_t count = 0;
  friend bool operator==(const LeaderboardAggregationKey&, const LeaderboardAggregationKey&) = default;
};

struct LeaderboardAggregationRequest {
  LeaderboardAggregationKey key;
  IndexNode root;
  std::string zoomedPath;
  std::int64_t count = 0;
};

// The key of an aggregation over one zoomed folder of one tree version: the heat map's and the
// file-kind statistics'.
struct ViewerZoomedAggregationKey {
  std::string rootPath;
  std::string zoomedPath;
  std::uint64_t indexVersion = 0;
  friend bool operator==(const ViewerZoomedAggregationKey&, const ViewerZoomedAggregationKey&) = default;
};
using HeatmapAggregationKey = ViewerZoomedAggregationKey;
using FileKindStatsAggregationKey = ViewerZoomedAggregationKey;

struct ViewerZoomedAggregationRequest {
  ViewerZoomedAggregationKey key;
  IndexNode root;
  std::string zoomedPath;
};
using HeatmapAggregationRequest = ViewerZoomedAggregationRequest;
using FileKindStatsAggregationRequest = ViewerZoomedAggregationRequest;

struct AgeSizeAnalysisKey {
  std::string rootPath;
  std::string zoomedPath;
  std::uint64_t indexVersion = 0;
  Timestamp referenceDay;
  friend bool operator==(const AgeSizeAnalysisKey&, const AgeSizeAnalysisKey&) = default;
};

struct AgeSizeAnalysisRequest {
  AgeSizeAnalysisKey key;
  std::optional<IndexNode> root;  // the scope's node; none when the tree lacks the folder
  Timestamp referenceDate;
};

struct InvestigationPipelineKey {
  std::string rootPath;
  std::uint64_t indexVersion = 0;
  std::vector<std::uint8_t> canonicalQuery;
  friend bool operator==(const InvestigationPipelineKey&, const InvestigationPipelineKey&) = default;
};

struct InvestigationPipelineRequest {
  InvestigationPipelineKey key;
  IndexNode snapshot;
  InvestigationQuery query;
  Timestamp referenceDate;
};

// A page of one file kind's list: `semanticQuery` is the query's text with the page offset at 0,
// which names the list whatever the page; only after a completed scan may an empty list deselect
// its kind.
struct FileKindConstituentPipelineKey {
  std::string rootPath;
  std::uint64_t indexVersion = 0;
  std::vector<std::uint8_t> canonicalQuery;
  std::vector<std::uint8_t> semanticQuery;
  bool reconcilesEmptySelection = false;
  friend bool operator==(const FileKindConstituentPipelineKey&, const FileKindConstituentPipelineKey&) = default;
};

struct FileKindConstituentPipelineRequest {
  FileKindConstituentPipelineKey key;
  IndexNode snapshot;
  FileKindConstituentQuery query;
  bool appendsPage = false;  // the rows extend the list shown
};

// Also the Growth comparison's request: the key says everything its work needs.
struct GrowthAggregationKey {
  std::string rootPath;
  std::string zoomedPath;
  std::uint64_t indexVersion = 0;
  GrowthBaselineRevision baselineRevision;
  friend bool operator==(const GrowthAggregationKey&, const GrowthAggregationKey&) = default;
};

}  // namespace quorrel
