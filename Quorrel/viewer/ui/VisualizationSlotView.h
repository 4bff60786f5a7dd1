#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/viewerrequests/render/VisualizationRenderEngine.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

class ViewerViewModel;

// The least visualisation: asks the window's layout requests for a treemap of the zoomed folder
// at its own size, scale and colouring, and draws the picture the model published; until one
// exists, the state the window is in ("Scanning…", or the kind's name for kinds not drawn here
// yet). Reads the model when it paints, so a repaint shows the newest picture.
class VisualizationSlotView final : public QWidget {
 public:
  // `requests` may be null (nothing is asked for); it lives as long as the model.
  VisualizationSlotView(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                        std::shared_ptr<const UserDefaults> settings, QWidget* parent);

  // Asks for the picture the view shows now, unless that was the last thing asked for.
  void requestPicture();
  // Told after every paint (a benchmark times a published tree to the next paint with it).
  void setPaintObserver(std::function<void()> observer) { paintObserver_ = std::move(observer); }
  // The text shown in place of a picture; empty while a picture is shown.
  QString placeholderText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What a treemap request depends on; the same again asks for nothing.
  struct AskedFor {
    int width = 0;
    int height = 0;
    double scale = 0;
    ColorMode colorMode = ColorMode::light;
    ColorTheme colorTheme = ColorTheme::casino;
    SemanticColorMode semanticColorMode = SemanticColorMode::fileKind;
    std::uint64_t indexVersion = 0;
    std::string zoomedPath;
    friend bool operator==(const AskedFor&, const AskedFor&) = default;
  };

  std::shared_ptr<const PointSizedImage> currentBitmap() const;
  // Why the zoomed folder has no picture (nothing in it, or nothing taking space), if so.
  std::optional<QString> nothingToDrawText() const;

  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_;
  std::shared_ptr<const UserDefaults> settings_;
  std::optional<AskedFor> askedFor_;
  std::function<void()> paintObserver_;
};

}  // namespace quorrel
