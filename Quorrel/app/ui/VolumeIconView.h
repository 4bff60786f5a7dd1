#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

#include "Quorrel/app/VolumeIconStore.h"

namespace quorrel {

// One volume icon: a symbol drawn in `tint` at `weight`, or an emoji in its own colours. A
// symbol we cannot draw shows a question mark in its place. Its size is given at the standard
// body text size and follows the desktop's text size from there.
class VolumeIconView final : public QWidget {
 public:
  // The body text size, in pixels, at which a given icon size holds: a 10-point font at 96 DPI.
  static constexpr double standardBodyPixelSize = 13.0;

  explicit VolumeIconView(VolumeIconValue value, int scaledSize = 20, QWidget* parent = nullptr);

  // `size` grown or shrunk by how the body font `body` compares with the standard body size.
  static int scaledToText(int size, const QFont& body);

  void setValue(VolumeIconValue value);
  // None: the palette's text colour.
  void setTint(std::optional<QColor> tint);
  void setWeight(QFont::Weight weight);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Draws `value` centred in `box`; for the rail and the palette, which paint icons themselves.
  static void paintIcon(QPainter& painter, const VolumeIconValue& value, const QRectF& box, const QColor& tint,
                        QFont::Weight weight);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  VolumeIconValue value_;
  int scaledSize_;
  std::optional<QColor> tint_;
  QFont::Weight weight_ = QFont::Normal;
};

}  // namespace quorrel
