/*
 * Renders the notch panel to an image without putting a window on screen. render reads an optional
 * JSON state file and writes its preferences, plus any overrides from the options, into a
 * preferences file in a temporary folder. It then builds a Model on a platform of its own: a
 * manual clock fixed at one moment, an appearance without motion, and applications known only from
 * the state. The state is applied to the model, and a NotchView is laid out offscreen and rendered
 * once the theme's icons arrive or five seconds pass. The image is scaled, optionally laid over a
 * backdrop, and can come with a list of the texts it shows.
 */
#include "CardShot.h"

#include "CardState.h"
#include "core/Model.h"
#include "notch/NotchGeometry.h"
#include "platform/Appearance.h"
#include "platform/InstalledApplications.h"
#include "platform/ManualClock.h"
#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/Preferences.h"
#include "ui/NotchView.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeIconLoader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// State files larger than 4 MiB are refused before anything is read.
constexpr qint64 MaxStateBytes = 4 * 1024 * 1024;

// A picture is one moment: no motion, and the appearance the options ask for.
class StillAppearance final : public Appearance
{
public:
    StillAppearance(bool dark, bool reduceTransparency, bool blurBehind)
        : m_dark(dark)
        , m_reduceTransparency(reduceTransparency)
        , m_blurBehind(blurBehind)
    {
    }
    bool reduceMotion() const override { return true; }
    bool reduceTransparency() const override { return m_reduceTransparency; }
    ColorScheme colorScheme() const override { return m_dark ? ColorScheme::Dark : ColorScheme::Light; }
    bool blursBehindWindows() const override { return m_blurBehind; }

private:
    bool m_dark;
    bool m_reduceTransparency;
    bool m_blurBehind;
};

// The one installed application a state names: the player of its snapshot, by the name given.
class StateApplications final : public InstalledApplications
{
public:
    // Keeps the snapshot's bundle, which is empty when the state has no media, and the state's
    // source name.
    explicit StateApplications(const CardState &state)
        : m_bundle(state.media ? state.media->bundle : std::nullopt)
        , m_name(state.sourceName)
    {
    }
    // Only the bundle of the state's media gets a name, and only when the state gave
    // "media.source". Every other id, and every id when there is no media bundle, gets none.
    std::optional<QString> displayName(const QString &applicationId) const override
    {
        return applicationId == m_bundle ? m_name : std::nullopt;
    }

private:
    std::optional<QString> m_bundle;
    std::optional<QString> m_name;
};

// An empty path means no state file: a default CardState comes back with no error set. Otherwise
// the path must be a regular file that opens and is no larger than MaxStateBytes. Relative paths
// inside the file resolve against the file's own folder.
std::optional<CardState> readState(const QString &path, QString *error)
{
    if (path.isEmpty())
        return CardState();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the state file ") + path;
        return std::nullopt;
    }
    if (file.size() > MaxStateBytes) {
        *error = QStringLiteral("the state file is too large: ") + path;
        return std::nullopt;
    }
    QString reason;
    std::optional<CardState> state = CardState::parse(file.readAll(), QFileInfo(path).absolutePath(), &reason);
    if (!state)
        *error = path + QStringLiteral(": ") + reason;
    return state;
}

// Lines are drawn every 13 pixels from y = 10, each starting at x = (y × 7) mod 40 − 40. For
// example, y = 10 gives 70 mod 40 = 30, so x = −10, and y = 23 gives 161 mod 40 = 1, so x = −39,
// so the letters of neighbouring lines do not sit in columns.
void paintTextWindow(QPainter &painter, const QSizeF &size)
{
    // A window full of small black text, the hardest thing for glass to hide.
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString line = QStringLiteral("Documents  Music  Pictures  report-final-v3.odt  1.4 MB  Yesterday 18:42  "
                                        "The quick brown fox jumps over the lazy dog. 0123456789 ");
    for (double y = 10; y < size.height(); y += 13)
        painter.drawText(QPointF(std::fmod(y * 7, 40) - 40, y), line + line + line);
}

// Each plain kind fills the whole size and returns. Wash breaks out to the gradient below, which
// runs diagonally from the top-left to the bottom-right corner.
void paintBackdrop(QPainter &painter, const QSizeF &size, ShotOptions::Backdrop kind)
{
    switch (kind) {
    case ShotOptions::Backdrop::White:
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        return;
    case ShotOptions::Backdrop::Black:
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
        return;
    case ShotOptions::Backdrop::Text:
        paintTextWindow(painter, size);
        return;
    case ShotOptions::Backdrop::Wash:
        break;
    }
    // A wallpaper-like wash, so the glass has something to sit on.
    QLinearGradient wash(QPointF(0, 0), QPointF(size.width(), size.height()));
    wash.setColorAt(0, QColor(0x28, 0x40, 0x6e));
    wash.setColorAt(1, QColor(0xc7, 0x7d, 0x5a));
    painter.fillRect(QRectF(QPointF(0, 0), size), wash);
}

// Takes text from TextLabels (the lines shown at their current width, joined with newlines) and
// from buttons. It skips widgets that are hidden or disabled relative to the view, texts that are
// blank, and widgets with nothing visible. Each rectangle is the visible part mapped into view
// coordinates, which are the picture's points because the view is rendered at the origin. The size
// is the font's pixel size when it has one, else its point size.
QList<CardShot::ShownText> shownTexts(const QWidget &view)
{
    QList<CardShot::ShownText> texts;
    const QList<QWidget *> widgets = view.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->isVisibleTo(&view) || !widget->isEnabled())
            continue;
        QString text;
        if (const auto *label = qobject_cast<const TextLabel *>(widget))
            text = label->visibleLines(label->width()).join(QLatin1Char('\n'));
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        if (text.trimmed().isEmpty())
            continue;
        const QRect visible = widget->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        const QFont font = widget->font();
        texts.append({text, QRectF(visible.translated(widget->mapTo(&view, QPoint(0, 0)))),
                      font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF(), font.weight() >= QFont::Bold});
    }
    return texts;
}

// The theme's icons come from a worker a moment after the card is shown: the picture waits for
// them, as a person looking at the card would see them, but not for a theme that never answers.
void waitForThemeIcons(const QWidget &view)
{
    constexpr int LongestWaitMs = 5000;
    const QList<ThemeIconLoader *> loaders = view.findChildren<ThemeIconLoader *>();
    const auto waiting = [&] {
        return std::any_of(loaders.cbegin(), loaders.cend(), [](const ThemeIconLoader *loader) { return loader->pending() > 0; });
    };
    const QDeadlineTimer deadline(LongestWaitMs);
    // Polls every 10 ms by running a short event loop, so the loaders' results are delivered while
    // it waits. It stops when no loader has work pending or after 5000 ms. The final processEvents
    // runs whatever those last results posted before rendering.
    while (waiting() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
}

} // namespace

// Order matters here. Preferences are written before Model is built on them, and the state is
// applied after updateContext. Page selection and expansion come after the state, so the options
// win over "selected" in the state file.
QImage CardShot::render(const ShotOptions &options, QString *error, QList<ShownText> *texts)
{
    std::optional<CardState> state = readState(options.stateFile, error);
    if (!state)
        return {};

    // The preferences live in a temporary folder that is removed when render returns, so nothing
    // persists between shots.
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    state->writePreferences(preferences);
    if (options.themeGiven)
        preferences.setString(QStringLiteral("themeID"), options.theme);
    if (options.tintGiven)
        preferences.setNumber(QStringLiteral("glassTint"), options.tint);
    // The state's theme is kept unless the appearance was given explicitly. With neither, the
    // options' dark flag picks Dark or Light.
    if (options.appearanceGiven || !state->preferences.contains(QStringLiteral("theme")))
        preferences.setString(QStringLiteral("theme"), options.dark ? QStringLiteral("Dark") : QStringLiteral("Light"));

    // A fixed moment in UTC, so clock-dependent content comes out the same in every picture; apply
    // may advance it for a running timer.
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(21, 30), Qt::UTC));
    // The appearance follows the options alone, not the state's theme preference.
    StillAppearance appearance(options.dark, options.reduceTransparency, options.blurBehind);
    StateApplications applications(*state);
    PlatformContext platform;
    platform.clock = &clock;
    platform.installedApplications = &applications;
    // The Shelf's file icons come from the desktop's icon theme, as in the app.
    DesktopApplicationIcons icons(nullptr, &applications, QIcon::themeName());
    platform.applicationIcons = &icons;
    platform.preferences = &preferences;
    platform.appearance = &appearance;

    Model model(platform);
    model.setCompactHeight(options.height);
    model.setNativeCameraWidth(options.cameraWidth);
    model.updateContext();
    state->apply(model, clock);
    if (options.page) {
        model.setManualSelection(true);
        model.setSelected(*options.page);
    }
    if (!options.collapsed)
        model.setExpanded(true);

    NotchView view(&model, &appearance, clock);
    // Collapsed shows the compact bar at the model's compact size, which options.height sets.
    // Otherwise the panel gets the fixed expanded size.
    const QSizeF size = options.collapsed ? QSizeF(model.compactWidth(), model.compactHeight())
                                          : NotchGeometry::ExpandedPanelSize;
    view.resize(size.toSize());
    // Shown without appearing on screen, so the widgets are laid out and polished as for a real
    // window.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QApplication::processEvents();
    waitForThemeIcons(view);

    // The pixel size is the point size times the scale, rounded up, e.g. 100.3 points at scale 2
    // give 200.6, so 201 pixels. The device pixel ratio keeps painting in points.
    const QSize pixels(int(std::ceil(size.width() * options.scale)), int(std::ceil(size.height() * options.scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(options.scale);
    // A transparent start leaves the parts the view does not paint transparent when no backdrop is
    // asked for.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // Texts are collected after rendering, from the same laid-out view.
    if (texts)
        *texts = shownTexts(view);
    if (!options.backdrop)
        return image;
    // The view clears what lies beneath it, as a translucent window does: lay it over the
    // backdrop afterwards.
    QImage composed(pixels, QImage::Format_ARGB32_Premultiplied);
    composed.setDevicePixelRatio(options.scale);
    QPainter painter(&composed);
    paintBackdrop(painter, size, options.backdropKind);
    // The view image carries the same device pixel ratio, so it lands on the backdrop point for
    // point.
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    return composed;
}

} // namespace Tavelin
