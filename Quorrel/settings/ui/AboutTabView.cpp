/*
 * Builds the About tab once, in the constructor, as a centred column of icon, name, version,
 * edition, tagline and build lines above two rows of buttons. The texts come from AboutTabModel
 * and the web addresses from FeedbackDestinations, both read from the main bundle and copied into
 * the widgets and click handlers, so nothing is refreshed later. The help buttons go straight to a
 * help anchor, the policy and support buttons go through openAboutPage, and feedback is left to
 * the callback passed in.
 */
#include "Quorrel/settings/ui/AboutTabView.h"

#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/appicon/render/DockIconRenderer.h"
#include "Quorrel/feedback/FeedbackComposer.h"
#include "Quorrel/settings/AboutTabModel.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// Measured in device-independent pixels; aboutIcon multiplies it by the screen's scale.
constexpr int kAboutIconSide = 64;

QLabel* makeAboutLabel(const QString& text, QWidget* parent, const QFont& font, bool secondary) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter);
  // Without this QLabel guesses the format, and a build string that looks like markup would be
  // rendered instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  if (secondary) {
    QPalette palette = label->palette();
    // WindowText is the role a QLabel draws its text with, so the dimmer placeholder colour
    // affects this label's text alone.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
  }
  return label;
}

QPixmap aboutIcon(DockIconRenderer* dockIcons, qreal scale) {
  // At scale 2 the image is made 128 pixels wide, at 1.25 it is 80.
  const int pixels = static_cast<int>(kAboutIconSide * scale);
  const QString folder = QString::fromLatin1(kBundledAppIconFolder);
  // The plain icon at this size is the renderer's midnight preview, kept from one showing to the next.
  const auto image = dockIcons != nullptr ? dockIcons->previewImage(DockIconBackground::midnight, pixels, folder)
                                          : loadAppIconImage(folder);
  if (image) {
    QPixmap pixmap = QPixmap::fromImage(image->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Tells Qt that the 128 pixels of a scale 2 image cover 64 units; otherwise the picture would
    // be twice too large for its fixed-size label.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
  }
  // Without the icon resource, the tree symbol; an empty square only when that cannot be drawn either.
  const QIcon tree = SymbolIcons::tinted("tree.fill", QGuiApplication::palette().color(QPalette::WindowText));
  // QIcon::pixmap takes the size in device-independent units and sets the ratio itself. The blank
  // pixmap is made in real pixels and starts with undefined contents, so it needs both the fill
  // and the ratio below.
  QPixmap fallback = tree.isNull() ? QPixmap(pixels, pixels) : tree.pixmap(QSize(kAboutIconSide, kAboutIconSide), scale);
  if (tree.isNull()) {
    fallback.fill(Qt::transparent);
    fallback.setDevicePixelRatio(scale);
  }
  return fallback;
}

QPushButton* makeAboutButton(const char* title, QWidget* parent, std::function<void()> action) {
  auto* button = new QPushButton(QString::fromUtf8(title), parent);
  // With `parent` as the context object, the connection ends when that widget is destroyed.
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

// A site page when the build names a site; without one the help's own page on the subject.
void openAboutPage(const std::optional<std::string>& url, std::string_view helpAnchor) {
  if (url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(*url)));
  } else {
    HelpRouter::openAnchor(helpAnchor);
  }
}

}  // namespace

AboutTabView::AboutTabView(std::function<void()> showFeedbackComposer, DockIconRenderer* dockIcons, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settings.about"));
  const AboutTabModel about = AboutTabModel::read(&BundleInfo::main());
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(this);
  // The stretches on both sides keep this column centred once the tab is wider than 360; the
  // labels wrap inside it.
  content->setMaximumWidth(360);
  outer->addStretch(1);
  outer->addWidget(content, 0, Qt::AlignTop);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* icon = new QLabel(content);
  // The scale is read once, while the tab is being built, and the pixmap is made for that scale.
  icon->setPixmap(aboutIcon(dockIcons, devicePixelRatioF()));
  icon->setFixedSize(kAboutIconSide, kAboutIconSide);
  icon->setAccessibleName(QString());
  column->addWidget(icon, 0, Qt::AlignHCenter);

  QFont title = font();
  title.setPointSize(21);  // 28 pixels at the standard 96 dpi
  title.setWeight(QFont::DemiBold);
  column->addWidget(makeAboutLabel(QStringLiteral("Quorrel"), content, title, false));

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* version = makeAboutLabel(QString::fromStdString(about.versionLine()), content, fixed, true);
  version->setObjectName(QStringLiteral("settings.about.version"));
  version->setAccessibleName(QString::fromStdString(about.versionAccessibleName()));
  column->addWidget(version);

  QFont caption = font();
  // Relative to the widget's own font, so a 10 point font gives 8.5; the fractional setter keeps
  // the half point.
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  auto* edition = makeAboutLabel(QString::fromStdString(about.edition), content, caption, true);
  edition->setObjectName(QStringLiteral("settings.about.edition"));
  edition->setAccessibleName(QStringLiteral("Distribution edition: ") + edition->text());
  column->addWidget(edition);
  column->addWidget(makeAboutLabel(settingsText(AboutTabModel::tagline), content, font(), true));

  QFont fixedCaption = fixed;
  fixedCaption.setPointSizeF(fixed.pointSizeF() * 0.85);
  // The label breaks the two facts over two lines, while its accessible name below joins them with
  // a comma into one phrase.
  auto* build = makeAboutLabel(QString::fromStdString(about.builtLine() + "\n" + about.commitLine()), content,
                               fixedCaption, true);
  build->setObjectName(QStringLiteral("settings.about.build"));
  build->setAccessibleName(QString::fromStdString(about.builtLine() + ", " + about.commitLine()));
  column->addWidget(build);

  auto* helpRow = new QHBoxLayout;
  auto* help = makeAboutButton("Quorrel Help", content, [] { HelpRouter::openAnchor("quorrel-help"); });
  help->setToolTip(QStringLiteral("Open the offline Quorrel Help Book."));
  help->setAccessibleDescription(QStringLiteral("Opens Quorrel's local help documentation."));
  // In button text a single ampersand marks a shortcut key; doubled, it appears as one "&".
  auto* privacy = makeAboutButton("Privacy && Analytics", content, [] { HelpRouter::openAnchor("privacy"); });
  privacy->setToolTip(QStringLiteral("Open privacy and analytics details in Help."));
  privacy->setAccessibleDescription(QStringLiteral("Opens the local Help topic describing analytics and privacy."));
  helpRow->addStretch(1);
  helpRow->addWidget(help);
  helpRow->addWidget(privacy);
  helpRow->addStretch(1);
  column->addLayout(helpRow);

  const FeedbackDestinations sites = FeedbackDestinations::read(BundleInfo::main());
  auto* webRow = new QHBoxLayout;
  webRow->addStretch(1);
  // The handlers outlive the local `sites`, so each captures its own copy of the optional address.
  webRow->addWidget(makeAboutButton("Privacy Policy", content,
                                    [url = sites.privacyPolicyURL] { openAboutPage(url, "privacy-policy"); }));
  webRow->addWidget(
      makeAboutButton("Support", content, [url = sites.supportPageURL] { openAboutPage(url, "support"); }));
  // The callback is moved into the handler, so the constructor must not use the parameter after
  // this. An empty callback leaves the button visible, and a click then does nothing.
  webRow->addWidget(makeAboutButton("Send Feedback", content, [show = std::move(showFeedbackComposer)] {
    if (show) {
      show();
    }
  }));
  webRow->addStretch(1);
  column->addLayout(webRow);
}

}  // namespace quorrel
