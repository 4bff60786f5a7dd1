#pragma once

#include <QAbstractButton>
#include <QImage>

#include <optional>

#include "Quorrel/preferences/DockIconBackground.h"

namespace quorrel {

// One 44-point swatch of the taskbar icon picker: the icon previewed on its background, ringed
// in the accent colour while chosen, a neutral rounded square when no preview could be made.
class DockIconSwatch final : public QAbstractButton {
 public:
  static constexpr int side = 44;

  DockIconSwatch(DockIconBackground background, std::optional<QImage> preview, QWidget* parent = nullptr);

  DockIconBackground background() const { return background_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  QSize sizeHint() const override { return {side, side}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DockIconBackground background_;
  std::optional<QImage> preview_;
  bool selected_ = false;
};

}  // namespace quorrel
