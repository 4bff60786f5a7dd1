/*
 * Draws the treemap's back layers on a worker and hands them back on the main queue. A request
 * records what is wanted and either starts a run or asks the running one to stop. The end of a run
 * arrives in finished, which takes the layers if they answer the newest request and otherwise
 * starts that request. The members are read and written in main-queue code without a lock, so the
 * worker gets its own copy of the inputs and a stop token.
 */
#include "Quorrel/viewer/visualizations/render/TreemapLayerPreparation.h"

#include <utility>

#include "Quorrel/viewer/visualizations/render/TreemapLayerPainter.h"
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"

namespace quorrel {
namespace {

// Two absent searches are equal, and an absent one differs from a present one. The check also
// guards the dereferences below.
bool sameTreemapSearch(const std::optional<InvestigationPresentationState>& left,
                       const std::optional<InvestigationPresentationState>& right) {
  if (!left || !right) {
    return left.has_value() == right.has_value();
  }
  return left->isActive == right->isActive && left->mode == right->mode && left->revision == right->revision &&
         left->matchedPaths == right->matchedPaths && left->contextPaths == right->contextPaths;
}

}  // namespace

bool operator==(const TreemapLayerPreparation::Inputs& left, const TreemapLayerPreparation::Inputs& right) {
  return left.render == right.render && left.size == right.size && left.scale == right.scale &&
         left.dark == right.dark && left.background == right.background &&
         left.labelFontSize == right.labelFontSize && left.labelMinimumWidth == right.labelMinimumWidth &&
         left.category == right.category && sameTreemapSearch(left.search, right.search);
}

TreemapLayerPreparation::TreemapLayerPreparation(Executor& workers, Executor& mainQueue, std::function<void()> taken)
    : workers_(workers), mainQueue_(mainQueue), taken_(std::move(taken)) {}

TreemapLayerPreparation::~TreemapLayerPreparation() {
  if (running_) {
    running_->request_stop();
  }
}

void TreemapLayerPreparation::request(Inputs inputs) {
  // The comparison is with the last request, not with the layers held, so repeating a request
  // while its run is under way neither stops nor restarts it.
  if (requested_ && *requested_ == inputs) {
    return;
  }
  requested_ = std::move(inputs);
  if (running_) {
    running_->request_stop();  // its end starts the newest request
    return;
  }
  if (!isCurrent()) {
    start(*requested_);
  }
}

bool TreemapLayerPreparation::isCurrent() const { return layers_ && requested_ && layers_->inputs == *requested_; }

void TreemapLayerPreparation::start(const Inputs& inputs) {
  std::stop_source stop;
  // Copies of a stop source share one stop state, so stopping running_ reaches the token the
  // worker holds.
  running_ = stop;
  // The inputs are copied because requested_ may be replaced during the run, and self is not
  // dereferenced on the worker.
  workers_.post([&mainQueue = mainQueue_, alive = std::weak_ptr<const int>(alive_), self = this, inputs,
                 stop = stop.get_token()] {
    std::optional<Layers> prepared = prepare(inputs, stop);
    mainQueue.post([alive, self, prepared = std::move(prepared)]() mutable {
      // alive_ holds the one strong reference, so the lock fails once the object is gone and the
      // result is dropped.
      if (alive.lock()) {
        self->finished(std::move(prepared));
      }
    });
  });
}

void TreemapLayerPreparation::finished(std::optional<Layers> prepared) {
  // Cleared before taken_ runs: a request made from that callback would otherwise only stop a run
  // that has already ended, and nothing would start it.
  running_.reset();
  // A stop that comes after the last check still yields whole layers, so the inputs decide, not
  // the stop.
  if (prepared && requested_ && prepared->inputs == *requested_) {
    releaseOffMainQueue(std::exchange(layers_, std::make_shared<const Layers>(std::move(*prepared))));
    taken_();
    return;
  }
  if (prepared) {
    releaseOffMainQueue(std::make_shared<const Layers>(std::move(*prepared)));
  }
  // With A taken and B running, asking for A again stops B; A's layers are still held, so nothing
  // starts here.
  if (requested_ && !isCurrent()) {
    start(*requested_);
  }
}

// An image of a large window is megabytes, which the main queue need not spend time handing back.
void TreemapLayerPreparation::releaseOffMainQueue(std::shared_ptr<const Layers> layers) {
  if (layers) {
    workers_.post([layers = std::move(layers)]() mutable { layers.reset(); });
  }
}

std::optional<TreemapLayerPreparation::Layers> TreemapLayerPreparation::prepare(const Inputs& inputs,
                                                                               std::stop_token stop) {
  const TreemapRender& render = *inputs.render;
  const std::span<const TreemapRender::Leaf> leaves = *render.leaves;
  const TreemapQtTextMetrics metrics;
  const TreemapLabelLayout layout(metrics, {inputs.labelFontSize, TreemapFont::Weight::medium},
                                  {10, TreemapFont::Weight::semibold});
  TreemapLayerPainter::Inputs back;
  back.size = inputs.size;
  back.drawn = &render;
  back.dark = inputs.dark;
  back.labelFontSize = inputs.labelFontSize;
  back.labels = layout.labels(leaves, render.interactionIndex.get(), inputs.labelMinimumWidth);
  if (inputs.category) {
    back.category = TreemapHighlights::category(leaves, *inputs.category, TreemapHighlights::kHighlightLimit);
  }
  if (inputs.search) {
    back.filter = TreemapHighlights::filter(leaves, *inputs.search, TreemapHighlights::kHighlightLimit);
  }
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  // Braced initialisers run left to right, so the image is drawn from `back` before its labels and
  // highlights are moved out.
  Layers layers{inputs, TreemapLayerPainter::backLayers(back, inputs.scale, inputs.background), std::move(back.labels),
                std::move(back.category), std::move(back.filter)};
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  return layers;
}

}  // namespace quorrel
