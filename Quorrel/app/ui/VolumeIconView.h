#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

#include "Quorrel/app/VolumeIconStore.h"

namespace quorrel {

// One volume icon: a symbol drawn in `tint` at `weight`, or an emoji in its own colours. A
// symbol we cannot draw shows a question mark in its place.
class VolumeIconView final : public QWidget {
 public:
  explicit VolumeIconView(VolumeIconValue value, int scaledSize = 20, QWidget* parent = nullptr);

  void setValue(VolumeIconValue value);
  // None: the palette's text colour.
  void setTint(std::optional<QColor> tint);
  void setWeight(QFont::Weight weight);

  QSize sizeHint() const override { return {scaledSize_, scaledSize_}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Draws `value` centred in `box`; for the rail and the palette, which paint icons themselves.
  static void paintIcon(QPainter& painter, const VolumeIconValue& value, const QRectF& box, const QColor& tint,
                        QFont::Weight weight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VolumeIconValue value_;
  int scaledSize_;
  std::optional<QColor> tint_;
  QFont::Weight weight_ = QFont::Normal;
};

}  // namespace quorrel
