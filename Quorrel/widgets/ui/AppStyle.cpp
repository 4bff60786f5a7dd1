/*
 * Wraps the desktop's style to fill marked buttons with an accent colour, outline check boxes and
 * radio buttons over Fusion, and keep the wheel from changing a field the user has not chosen. The
 * marks are dynamic properties on the widgets: the drawing calls read those of the buttons, while
 * the event filter that polish installs updates a field's mark on focus, mouse and key events and
 * reads it when the wheel turns. Accent colours derive from the palette's highlight, shifted until
 * the highlighted text reads on it.
 */
#include "Quorrel/widgets/ui/AppStyle.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "Quorrel/widgets/ColorContrast.h"

namespace quorrel {
namespace {

constexpr const char* kSegmentProperty = "quorrelSegment";
constexpr const char* kAccentProperty = "quorrelAccent";
constexpr const char* kChosenFieldProperty = "quorrelChosenField";  // the user gave the field the focus
constexpr double kIndicatorOutlineRatio = 3;  // for the boundary of a control, not text

// Drops the alpha, so a translucent colour must be composited before its contrast means anything.
ColorContrast::SRGBComponents components(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return {rgb.redF(), rgb.greenF(), rgb.blueF()};
}

bool hasProperty(const QWidget* widget, const char* name) {
  return widget != nullptr && widget->property(name).toBool();
}

// How the accent fill of a button in `state` looks: a little lighter under the pointer, darker
// while pressed, faded when disabled.
QColor accentFill(const QPalette& palette, QStyle::State state) {
  QColor fill = AppStyle::accent(palette);
  // Tested first, so a disabled button looks faded whatever its other states; likewise pressed
  // wins over hovered.
  if (!(state & QStyle::State_Enabled)) {
    fill.setAlphaF(0.45F);
  } else if (state & QStyle::State_Sunken) {
    fill = fill.darker(115);
  } else if (state & QStyle::State_MouseOver) {
    fill = fill.lighter(108);
  }
  return fill;
}

void paintAccentPanel(QPainter* painter, const QRect& rect, const QPalette& palette, QStyle::State state) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(accentFill(palette, state));
  painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter->restore();
}

QPalette onAccent(QPalette palette) {
  const QColor text = AppStyle::accentText(palette);
  // The disabled group is left alone, so a disabled button's label keeps the palette's own
  // disabled colours.
  for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
  }
  return palette;
}

bool showsAccent(const QWidget* widget, QStyle::State state) {
  // An accent button shows the fill at all times, a segment only while it is switched on.
  return hasProperty(widget, kAccentProperty) || (hasProperty(widget, kSegmentProperty) && (state & QStyle::State_On));
}

bool takesTheWheel(const QWidget* widget) {
  // A scroll bar is a QAbstractSlider too, but turning the wheel over it should scroll, so it is
  // left out.
  return qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
         (qobject_cast<const QAbstractSlider*>(widget) != nullptr && qobject_cast<const QScrollBar*>(widget) == nullptr);
}

// The scroll bar of the nearest panel around `widget` that can scroll up and down, if any.
QScrollBar* enclosingPanelScrollBar(const QWidget* widget) {
  for (QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    // An area whose content fits has a maximum of 0 and is passed over, so the search goes on
    // outwards.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor); area && area->verticalScrollBar()->maximum() > 0) {
      return area->verticalScrollBar();
    }
  }
  return nullptr;
}

// The name of the style that draws under any proxies around it.
QString desktopStyleName(const QStyle* style) {
  while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
    style = proxy->baseStyle();
  }
  return style != nullptr ? style->name() : QStringLiteral("fusion");
}

}  // namespace

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {}

void AppStyle::install(QStyle* base) {
  if (base == nullptr) {
    // A new style is created by name instead of wrapping the current one: a proxy owns its base,
    // and setStyle deletes the previous application style. Looking under the proxies also keeps a
    // second install from stacking one AppStyle on another.
    base = QStyleFactory::create(desktopStyleName(QApplication::style()));
  }
  QApplication::setStyle(new AppStyle(base));
}

void AppStyle::markSegment(QAbstractButton& button) { button.setProperty(kSegmentProperty, true); }

void AppStyle::markAccent(QAbstractButton& button) { button.setProperty(kAccentProperty, true); }

QColor AppStyle::accent(const QPalette& palette) {
  return readableOn(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
}

QColor AppStyle::readableOn(const QColor& colour, const QColor& background, double ratio) {
  // Decides the direction once: against a light background the colour gets darker, against a dark
  // one lighter.
  const bool darker = ColorContrast::prefersDarkText(components(background));
  QColor adjusted = colour.toHsl();
  // Fifty steps of 0.02 span the whole lightness range, so a colour that misses the ratio all the
  // way ends at about black or white. The loop ends there even if `ratio` cannot be reached. Hue,
  // saturation and alpha are carried over at each step.
  for (int step = 0; step < 50; ++step) {
    if (ColorContrast::ratio(components(adjusted), components(background)) >= ratio) {
      break;
    }
    const float lightness = adjusted.lightnessF() + (darker ? -0.02F : 0.02F);
    adjusted.setHslF(adjusted.hslHueF(), adjusted.hslSaturationF(), std::clamp(lightness, 0.0F, 1.0F),
                     adjusted.alphaF());
  }
  return adjusted.toRgb();
}

QColor AppStyle::accentText(const QPalette& palette) { return palette.color(QPalette::HighlightedText); }

bool AppStyle::outlinesIndicators() const {
  return desktopStyleName(baseStyle()).compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  // The base style draws the indicator first, so that the outline lies over its border.
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
  if (!indicator || !outlinesIndicators()) {
    return;
  }
  // The window's text colour, faded no further than a control's boundary may be.
  const QColor window = option->palette.color(QPalette::Window);
  QColor outline = option->palette.color(QPalette::WindowText);
  // Takes the faintest step that still reaches a ratio of 3 once blended with the window colour.
  // Black on white gives about 2.85 at 0.4 and 3.98 at 0.5, so it stops at 0.5. If no step is
  // enough, the last one tried stays.
  for (float alpha = 0.4F; alpha < 1; alpha += 0.1F) {
    outline.setAlphaF(alpha);
    const ColorContrast::SRGBComponents seen = ColorContrast::composited(components(outline), alpha, components(window));
    if (ColorContrast::ratio(seen, components(window)) >= kIndicatorOutlineRatio) {
      break;
    }
  }
  if (!(option->state & State_Enabled)) {
    // Halved after the search, so a disabled outline may fall below the ratio kept for enabled
    // ones.
    outline.setAlphaF(outline.alphaF() * 0.5F);
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(outline, 1));
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (element == PE_IndicatorRadioButton) {
    painter->drawEllipse(box);
  } else {
    painter->drawRect(box);
  }
  painter->restore();
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  // The bevel and the label arrive as separate calls and must use the same test, or the accent's
  // text colour could land on an ordinary button.
  if (element == CE_PushButtonBevel && showsAccent(widget, option->state)) {
    paintAccentPanel(painter, option->rect, option->palette, option->state);
    return;
  }
  if (element == CE_PushButtonLabel && showsAccent(widget, option->state)) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      // The option is const and belongs to the caller, so the palette is changed in a copy.
      QStyleOptionButton label = *button;
      label.palette = onAccent(button->palette);
      QProxyStyle::drawControl(element, &label, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
  const auto* tool = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton*>(option) : nullptr;
  if (tool == nullptr || !showsAccent(widget, option->state)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  paintAccentPanel(painter, tool->rect, tool->palette, tool->state);
  QStyleOptionToolButton label = *tool;
  label.palette = onAccent(tool->palette);
  // The panel already shows the pressed and switched-on states, so the base style draws the label
  // as for a button at rest.
  label.state &= ~(State_Sunken | State_On);
  // Only the button's own part, less the frame width on every side, so the label stays off the
  // panel's edge.
  label.rect = subControlRect(control, tool, SC_ToolButton, widget);
  const int margin = pixelMetric(PM_DefaultFrameWidth, tool, widget);
  label.rect.adjust(margin, margin, -margin, -margin);
  drawControl(CE_ToolButtonLabel, &label, painter, widget);
}

void AppStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (takesTheWheel(widget)) {
    // The wheel would give it the focus before any filter sees the turn.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
  }
}

void AppStyle::unpolish(QWidget* widget) {
  // The same test as in polish, so exactly the kinds of widget that got the filter lose it.
  if (takesTheWheel(widget)) {
    widget->removeEventFilter(this);
  }
  QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QWidget*>(watched);
  if (field == nullptr) {
    return QProxyStyle::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::FocusIn:
      // Focus a window hands its first field on opening is not the user's choice of it.
      if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          reason != Qt::ActiveWindowFocusReason && reason != Qt::OtherFocusReason) {
        field->setProperty(kChosenFieldProperty, true);
      }
      break;
    // Needed besides FocusIn: a field that already got the focus when its window opened receives
    // no new FocusIn when clicked or typed in.
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      field->setProperty(kChosenFieldProperty, true);
      break;
    case QEvent::FocusOut:
      // The field's own popup and another window take the focus only for a while.
      if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        field->setProperty(kChosenFieldProperty, false);
      }
      break;
    case QEvent::Wheel:
      // The turn goes to the surrounding panel instead, and returning true keeps it from the
      // field, whose value stays put. With no panel that can scroll, the field handles the wheel
      // even when not chosen.
      if (!field->property(kChosenFieldProperty).toBool()) {
        if (QScrollBar* panel = enclosingPanelScrollBar(field)) {
          QCoreApplication::sendEvent(panel, event);
          return true;
        }
      }
      break;
    default:
      break;
  }
  return QProxyStyle::eventFilter(watched, event);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* tool = type == CT_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton*>(option) : nullptr;
  // Widens a labelled button that has a menu but no separate menu part, to make room for the
  // indicator: 80 with an indicator of 12 becomes 92. Icon-only buttons keep the base style's
  // size.
  if (tool != nullptr && (tool->features & QStyleOptionToolButton::HasMenu) &&
      !(tool->features & QStyleOptionToolButton::MenuButtonPopup) && tool->toolButtonStyle != Qt::ToolButtonIconOnly) {
    result.rwidth() += pixelMetric(PM_MenuButtonIndicator, option, widget);
  }
  return result;
}

}  // namespace quorrel
