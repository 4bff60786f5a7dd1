#include "Quorrel/settings/ui/SettingsTabText.h"

#include <QFont>
#include <QFrame>
#include <QPalette>

namespace quorrel {

QString settingsText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* makeSettingsHeading(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(settingsText(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.45);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setAccessibleName(label->text());
  return label;
}

QLabel* makeSettingsCaption(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(settingsText(text), parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  return label;
}

QFrame* makeSettingsDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace quorrel
