/*
 * Shows an icicle chart of an opened window's model and checks the order of its boxes, the
 * selection outline and the wait for a new render after a resize. The base fixture supplies the
 * controller, the clock and the queue. Renders arrive some time after they are asked for, so the
 * code settles until shownRender is no longer null before it looks at boxes or pixels.
 */
#include "Quorrel/viewer/visualizations/ui/IcicleWidget.h"

#include <QImage>

#include "tests/Quorrel/viewer/visualizations/ui/VisualizationWidgetFixture.h"

namespace quorrel {
namespace {

class IcicleWidgetTest : public testing::VisualizationWidgetFixture {
 protected:
  void SetUp() override {
    openWindow("fileKind");
    icicle = std::make_unique<IcicleWidget>(controller->model(), controller->requests(), settings,
                                            TreemapWidget::Environment{clock, queue, notifications}, nullptr, nullptr);
    icicle->resize(400, 300);
    icicle->show();
    settle([this] { return icicle->shownRender() != nullptr; });
  }
  void TearDown() override {
    // The widget uses the controller's model, so it has to go before the base class takes its own
    // parts down.
    icicle.reset();
    VisualizationWidgetFixture::TearDown();
  }

  std::unique_ptr<IcicleWidget> icicle;
};

TEST_F(IcicleWidgetTest, RowsRunTopDownAndTheSelectionIsOutlined) {
  const auto boxes = icicle->frame().boxes;
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].id, kRoot);
  EXPECT_EQ(boxes[1].id, std::string(kRoot) + "/video.mp4");
  EXPECT_LT(boxes[0].rect.y, boxes[1].rect.y);
  EXPECT_GT(boxes[1].rect.width, boxes[2].rect.width);
  const QImage before = icicle->grab().toImage();
  // The path lies below the video and has no box of its own, yet one outline must appear, on the
  // box of video.mp4.
  controller->model()->navigation().selectNode(std::string(kRoot) + "/video.mp4/not-drawn",
                                  ViewerViewModel::SelectionHistoryPolicy::committed);
  ASSERT_EQ(icicle->selectionRects().size(), 1u);
  const QImage after = icicle->grab().toImage();
  const QPoint edge(static_cast<int>(boxes[1].rect.x + 3), static_cast<int>(boxes[1].rect.y + boxes[1].rect.height / 2));
  EXPECT_NE(after.pixelColor(edge), before.pixelColor(edge));
  EXPECT_EQ(icicle->accessibilityText().label, "Icicle visualization for " + std::string(kRoot));
  // Another size is not this view's picture: nothing is drawn until the new one comes.
  icicle->resize(401, 300);
  EXPECT_EQ(icicle->shownRender(), nullptr);
  settle([this] { return icicle->shownRender() != nullptr; });
}

}  // namespace
}  // namespace quorrel
