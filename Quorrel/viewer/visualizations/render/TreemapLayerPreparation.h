#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/visualizations/TreemapHighlights.h"
#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The treemap's back layers, which follow its picture, its settings and the highlights rather
// than the pointer, worked out and drawn off the main queue: the labels, the file-kind and search
// highlights, and the picture under them in one image. Working them out walks every tile (the
// search highlight looks each one up) and filling thousands of translucent tiles covers a large
// window several times over, tens of milliseconds on a big tree, so a paint for the pointer only
// draws the prepared image. Latest wins: one preparation runs at a time, a newer request stops it
// and runs next, and layers are taken only while they answer the newest request. Used on the main
// queue; the work runs on `workers`.
class TreemapLayerPreparation {
 public:
  struct Inputs {
    std::shared_ptr<const TreemapRender> render;  // the picture, its tiles those of the view
    QSizeF size;                                 // points
    qreal scale = 1;
    bool dark = false;
    QColor background;  // under the picture, where it leaves the view uncovered
    double labelFontSize = TreemapLabelLayout::kDefaultFontSize;
    double labelMinimumWidth = TreemapLabelLayout::kDefaultMinimumWidth;
    std::optional<FileKindCategory> category;
    std::optional<InvestigationPresentationState> search;  // an active search only

    // The render and the search's sets by identity: both are shared and never changed.
    friend bool operator==(const Inputs& left, const Inputs& right);
  };

  struct Layers {
    Inputs inputs;
    QImage image;  // the picture, labels and highlights at the inputs' scale, opaque
    std::vector<TreemapLabelLayout::Label> labels;
    std::optional<TreemapHighlights::Lit> category;
    std::optional<TreemapHighlights::Lit> filter;
  };

  // `taken` runs on the main queue whenever newer layers were taken.
  TreemapLayerPreparation(Executor& workers, Executor& mainQueue, std::function<void()> taken);
  // A running preparation is asked to stop, and whatever it finishes is dropped.
  ~TreemapLayerPreparation();
  TreemapLayerPreparation(const TreemapLayerPreparation&) = delete;
  TreemapLayerPreparation& operator=(const TreemapLayerPreparation&) = delete;

  // Asks for the layers of `inputs`; the same inputs as the last request change nothing.
  void request(Inputs inputs);
  // The newest layers taken, if any; they may answer an earlier request.
  const std::shared_ptr<const Layers>& layers() const { return layers_; }
  // Whether the layers answer the newest request.
  bool isCurrent() const;

  // The layers of `inputs`, or nothing once `stop` is requested. Any thread.
  static std::optional<Layers> prepare(const Inputs& inputs, std::stop_token stop);

 private:
  void start(const Inputs& inputs);
  void finished(std::optional<Layers> prepared);
  void releaseOffMainQueue(std::shared_ptr<const Layers> layers);

  Executor& workers_;
  Executor& mainQueue_;
  std::function<void()> taken_;
  std::optional<Inputs> requested_;
  std::shared_ptr<const Layers> layers_;
  std::optional<std::stop_source> running_;  // the preparation under way
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace quorrel
