/*
 * Builds a toast once from its content and the host's actions, then paints the capsule and shadow
 * behind the child widgets. ActionToastControls decides the mark, the line limit and which buttons
 * appear; the constructor turns those decisions into a row of widgets. The message is measured
 * first, then wrapped and cut at that same width, so the label and the cut text agree. Nothing is
 * updated later: different content needs a new toast.
 */
#include "Quorrel/viewer/window/ui/ActionToast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ActionToastControls.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/window/ui/ViewerWindowFonts.h"

namespace quorrel {
namespace {

// The outermost ring reaches 6 points out and lies 2 points down, so 8 below the capsule. A larger
// spread or offset needs a larger margin, or the widget's edge cuts the shadow.
constexpr int kToastShadowMargin = 8;  // room for the shadow around the capsule

QString toastText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// `text` wrapped at `width`, cut to `maxLines` with an ellipsis ending the last line.
QString toastElidedToLines(QString text, const QFont& font, int width, int maxLines) {
  // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
  // so the positions used below stay valid.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const QFontMetrics metrics(font);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's length is read, since it decides where the line
    // ends.
    line.setLineWidth(width);
    const bool more = line.textStart() + line.textLength() < text.size();
    // On the last allowed line with text left over, everything from that line's start is elided as
    // one run. With maxLines 2, the first pass compares 1 with 2 and goes on; the second compares
    // 2 with 2 and cuts if more follows. Text that ends exactly on the last line gets no ellipsis.
    if (static_cast<int>(lines.size()) + 1 == maxLines && more) {
      QString rest = text.mid(line.textStart());
      // The rest may span several paragraphs but has to fit on one line, so breaks become spaces.
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
      break;
    }
    // A line's range can include its separator and the space it wrapped at; both go, or the join
    // below would double the break.
    lines.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

// The widest line of `text` as one unwrapped run, capped.
int toastMessageWidth(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // Two spare pixels, then the cap: a widest line of 100 gives 102, one of 379 gives 380, and an
  // empty message gives 2.
  return std::min(widest + 2, ActionToast::messageMaximumWidth);
}

QWidget* toastStatusMark(ActionToastControls::StatusMark mark, bool dark, QWidget* parent) {
  // The spinner stands for progress; of the remaining marks, error gets the red triangle and
  // anything else the green check.
  if (mark == ActionToastControls::StatusMark::progress) {
    return new ActivitySpinner(14, parent);
  }
  auto* label = new QLabel(parent);
  const bool error = mark == ActionToastControls::StatusMark::error;
  const QIcon icon = SymbolIcons::tinted(error ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                                         error ? ViewerWindowColors::red(dark) : ViewerWindowColors::green(dark));
  label->setPixmap(icon.pixmap(QSize(16, 16), label->devicePixelRatioF()));
  return label;
}

QPushButton* toastButton(const QString& title, const QString& tooltip, const std::function<void()>& action,
                         QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setToolTip(tooltip);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // never squeezed or cut
  // The action is copied into the connection, so it outlives the caller's Actions. It is called
  // without a check, and an empty std::function would throw, so make a button only for an action
  // that is set.
  QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
  return button;
}

}  // namespace

ActionToast::ActionToast(const ToastContent& content, Actions actions, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("viewer.toast"));
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // as wide as its content, never stretched
  // Only the presence of the three callbacks is passed on, not the callbacks themselves.
  const ActionToastControls controls = ActionToastControls::of(content, static_cast<bool>(actions.onUndo),
                                                               static_cast<bool>(actions.onRevealRecovery),
                                                               static_cast<bool>(actions.onCopyRecovery));
  const bool dark = ViewerWindowColors::isDark(palette());
  auto* row = new QHBoxLayout(this);
  row->setSpacing(12);
  // The layout works on the whole widget, shadow included, so the margin is added to the padding:
  // 8 + 14 = 22 at the sides, 8 + 10 = 18 above and below.
  row->setContentsMargins(kToastShadowMargin + 14, kToastShadowMargin + 10, kToastShadowMargin + 14,
                          kToastShadowMargin + 10);

  row->addWidget(toastStatusMark(controls.mark, dark, this), 0, Qt::AlignVCenter);

  const QString message = toastText(content.message);
  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("viewer.toast.message"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setFont(ViewerWindowFonts::callout(text->font()));
  // Measured with the label's font, so setFont() has to come first.
  const int width = toastMessageWidth(message, text->font());
  text->setFixedWidth(width);
  text->setText(controls.messageLineLimit ? toastElidedToLines(message, text->font(), width, *controls.messageLineLimit)
                                          : message);
  // The full message stays reachable here when the visible text was cut.
  text->setToolTip(message);
  text->setAccessibleName(toastText(controls.messageAccessibilityLabel));
  row->addWidget(text, 0, Qt::AlignVCenter);

  if (controls.showsUndo) {
    // Reading undoLabel relies on showsUndo being set only when the content has a label.
    QPushButton* undo = toastButton(toastText(*content.undoLabel), QStringLiteral("Undo \u2014 reverse the previous action"),
                                    actions.onUndo, this);
    undo->setObjectName(QStringLiteral("viewer.toast.undo"));
    undo->setAccessibleName(toastText(*content.undoLabel));
    undo->setAccessibleDescription(QStringLiteral("Reverse the previous action."));
    // The prominent style: the accent colour behind the title.
    QPalette accent = undo->palette();
    accent.setColor(QPalette::Button, accent.color(QPalette::Highlight));
    accent.setColor(QPalette::ButtonText, accent.color(QPalette::HighlightedText));
    undo->setPalette(accent);
    row->addWidget(undo, 0, Qt::AlignVCenter);
  }
  if (controls.showsReveal) {
    // As with Undo, showsReveal has to imply that recoveryLocation is present.
    QPushButton* reveal = toastButton(QStringLiteral("Show in File Manager"), toastText(*content.recoveryLocation),
                                      actions.onRevealRecovery, this);
    reveal->setObjectName(QStringLiteral("viewer.toast.reveal"));
    row->addWidget(reveal, 0, Qt::AlignVCenter);
  }
  if (controls.showsCopy) {
    QPushButton* copy = toastButton(QStringLiteral("Copy Location"),
                                    QStringLiteral("Copy the recovery location so you can find it later."),
                                    actions.onCopyRecovery, this);
    copy->setObjectName(QStringLiteral("viewer.toast.copy"));
    row->addWidget(copy, 0, Qt::AlignVCenter);
  }

  auto* dismiss = new QToolButton(this);
  dismiss->setObjectName(QStringLiteral("viewer.toast.dismiss"));
  dismiss->setAutoRaise(true);
  dismiss->setIcon(SymbolIcons::tinted("xmark", palette().color(QPalette::WindowText)));
  dismiss->setIconSize(QSize(12, 12));
  dismiss->setToolTip(QStringLiteral("Dismiss notification"));
  dismiss->setAccessibleName(QStringLiteral("Dismiss"));
  dismiss->setAccessibleDescription(QStringLiteral("Close this notification."));
  // This button is there whatever the host supplies, so the callback is checked at the click.
  // Moving it out of `actions` leaves the other callbacks untouched.
  QObject::connect(dismiss, &QToolButton::clicked, this, [onDismiss = std::move(actions.onDismiss)] {
    if (onDismiss) {
      onDismiss();
    }
  });
  row->addWidget(dismiss, 0, Qt::AlignVCenter);
}

void ActionToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule = QRectF(rect()).adjusted(kToastShadowMargin, kToastShadowMargin, -kToastShadowMargin,
                                                 -kToastShadowMargin);
  // Half the height gives fully round ends up to 44 points: a 40-point capsule gets 20, while a
  // 60-point one, from a wrapped message, stays at 22.
  const double radius = std::min(capsule.height() / 2, 22.0);
  // A soft shadow 2 points down: black at a third, spread over 6 points in fading rings.
  for (int ring = 6; ring >= 1; --ring) {
    QPainterPath shadow;
    shadow.addRoundedRect(capsule.translated(0, 2).adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
    // In whole numbers the alpha is 14 * (7 - ring) / 6, so 2 for ring 6 and 14 for ring 1. The
    // filled shapes overlap, so the darkness adds up towards the capsule.
    painter.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(84 / 6 * (7 - ring) / 6)));
  }
  QPainterPath shape;
  shape.addRoundedRect(capsule, radius, radius);
  painter.fillPath(shape, ViewerWindowColors::material(palette()));
  painter.setPen(QPen(ViewerWindowColors::faintForeground(palette()), 0.5));
  painter.drawPath(shape);
}

}  // namespace quorrel
