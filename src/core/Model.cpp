/*
 * Holds the card's state: whether it is expanded, which page shows, the stored preferences, the
 * focus countdown and the file shelf. It owns the media, Codex project, overflow and spectrum
 * objects as children. Preference setters write the store first, and changes from any source come
 * back through valueChanged to followStoredPreference, which updates a field only when it differs.
 * updateContext picks the page from activity unless following is off or a page was chosen by hand.
 * The countdown keeps a clock deadline while it runs and the remaining seconds while it is paused.
 */
#include "core/Model.h"

#include "audio/LiveSpectrum.h"
#include "codex/CodexProjects.h"
#include "core/PreferenceCatalog.h"
#include "media/RepositoryArtworkLookup.h"
#include "media/UniversalMedia.h"
#include "overflow/MenuOverflow.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/SystemSound.h"

#include <QSet>

#include <cmath>

namespace Tavelin {

Model::Model(const PlatformContext &platform, QObject *parent)
    : Model(platform, RepositoryArtworkLookup::createDefault(*platform.clock), parent)
{
}

Model::Model(const PlatformContext &platform, std::shared_ptr<ArtworkLookup> artworkLookup, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
    // Later code dereferences the clock and the preferences without checking them.
    Q_ASSERT(platform.clock && platform.preferences);
    m_media = new UniversalMedia(platform, std::move(artworkLookup), this);
    m_codex = new CodexProjects(platform, this);
    m_overflow = new MenuOverflow(platform, this);
    m_spectrum = new LiveSpectrum(platform.spectrumCapture, *platform.clock, this);
    // Fields are loaded before the spectrum is enabled from m_liveSpectrum; the connections that
    // follow are made only after this first load.
    loadPreferences();
    m_spectrum->setEnabled(m_liveSpectrum);
    connect(this, &Model::liveSpectrumChanged, m_spectrum, [this] { m_spectrum->setEnabled(m_liveSpectrum); });
    connect(m_platform.preferences, &Preferences::valueChanged, this, &Model::followStoredPreference);
    followWhatChoosesThePage();

    // The ticker is a child of the model: it cannot outlive it. It runs only while the
    // countdown does, since a tick of a stopped countdown changes nothing.
    m_ticker = m_platform.clock->createTimer(this);
    connect(m_ticker, &ClockTimer::timeout, this, &Model::tick);

    m_pendingResize = m_platform.clock->createTimer(this);
    m_pendingResize->setSingleShot(true);
    connect(m_pendingResize, &ClockTimer::timeout, this, [this] {
        // The panel shrinks only if the card is still collapsed when the delay ends.
        if (!m_expanded)
            setPanelExpanded(false);
    });
}

Model::~Model() = default;

// What the automatic page depends on, besides the countdown and the modules.
void Model::followWhatChoosesThePage()
{
    connect(m_media, &UniversalMedia::playingChanged, this, &Model::updateContext);
    connect(m_codex, &CodexProjects::pinnedChanged, this, &Model::updateContext);
    // The project list arrives after a refresh returns: pinned projects may only now exist.
    connect(m_codex, &CodexProjects::projectsChanged, this, &Model::updateContext);
    // Switching activity-following either way drops the hand-made choice and picks again.
    connect(this, &Model::followActivityChanged, this, [this] {
        m_manualSelection = false;
        updateContext();
    });
}

void Model::loadPreferences()
{
    // Values are taken as stored: an unknown theme id or module id stays as it is.
    for (const QString &key : {PreferenceKeys::Theme, PreferenceKeys::ThemeID, PreferenceKeys::GlassTint,
                               PreferenceKeys::AmbientMotion, PreferenceKeys::MusicStyle, PreferenceKeys::FollowActivity,
                               PreferenceKeys::LiveSpectrum})
        followStoredPreference(key);
    // The module list is assigned directly, so no module switch runs and no signal fires at load.
    // A missing list means every module is on.
    m_enabledModules =
        m_platform.preferences->stringList(PreferenceKeys::EnabledModules).value_or(ModuleDefinition::allIds());
}

// Another program (tavelinctl, an editor) changed the file, or this model stored a value: the
// card shows what is stored.
void Model::followStoredPreference(const QString &key)
{
    // The field is assigned and its signal emitted only on a difference, so re-reading an
    // unchanged store emits nothing.
    const auto follow = [this](auto &field, const auto &stored, void (Model::*changed)()) {
        if (field == stored)
            return;
        field = stored;
        Q_EMIT (this->*changed)();
    };
    const Preferences &prefs = *m_platform.preferences;
    // A missing or unreadable key falls back to the default given here.
    if (key == PreferenceKeys::Theme)
        follow(m_theme, prefs.string(key).value_or(QStringLiteral("System")), &Model::themeChanged);
    else if (key == PreferenceKeys::ThemeID)
        follow(m_themeID, prefs.string(key).value_or(QStringLiteral("aurora")), &Model::themeIDChanged);
    else if (key == PreferenceKeys::GlassTint)
        follow(m_glassTint, prefs.number(key).value_or(0.3), &Model::glassTintChanged);
    else if (key == PreferenceKeys::AmbientMotion)
        follow(m_ambientMotion, prefs.boolean(key).value_or(true), &Model::ambientMotionChanged);
    else if (key == PreferenceKeys::MusicStyle)
        follow(m_musicStyle, prefs.string(key).value_or(QStringLiteral("Vinyl")), &Model::musicStyleChanged);
    else if (key == PreferenceKeys::FollowActivity)
        follow(m_followActivity, prefs.boolean(key).value_or(true), &Model::followActivityChanged);
    else if (key == PreferenceKeys::EnabledModules)
        applyModules(prefs.stringList(key).value_or(ModuleDefinition::allIds()));
    else if (key == PreferenceKeys::LiveSpectrum)
        follow(m_liveSpectrum, prefs.boolean(key).value_or(true), &Model::liveSpectrumChanged);
}

bool Model::reduceMotion() const
{
    return m_platform.appearance && m_platform.appearance->reduceMotion();
}

// --- Expanding and collapsing ---------------------------------------------------------

void Model::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // A collapse followed quickly by an expand must not let the delayed shrink fire on the open
    // card.
    m_pendingResize->stop();

    if (expanded) {
        // Projects are read only while their page is enabled; refresh() returns at once.
        if (isEnabled(Pages::Projects))
            m_codex->refresh();
        updateContext();
        // The window takes its large frame before the content starts to grow.
        setPanelExpanded(true);
    }

    const NotchTheme &theme = palette();
    // The transition is set before expandedChanged, so listeners read the one for this change.
    m_lastTransition = reduceMotion() ? Transition::none() : Transition::spring(theme.response, theme.damping);
    m_expanded = expanded;
    Q_EMIT expandedChanged(m_expanded);

    if (!expanded) {
        m_manualSelection = false;
        updateContext();
        // The panel keeps its large frame for CollapseShrinkDelay, so the content shrinks inside
        // it before the window does.
        m_pendingResize->start(CollapseShrinkDelay);
    }
}

void Model::setPanelExpanded(bool expanded)
{
    if (m_panelExpanded == expanded)
        return;
    m_panelExpanded = expanded;
    Q_EMIT panelExpandedChanged(expanded);
}

void Model::setNativeCameraWidth(double width)
{
    if (m_nativeCameraWidth == width)
        return;
    m_nativeCameraWidth = width;
    Q_EMIT geometryChanged();
}

void Model::setCompactHeight(double height)
{
    if (m_compactHeight == height)
        return;
    m_compactHeight = height;
    Q_EMIT geometryChanged();
}

double Model::compactWidth() const
{
    // For example, a camera width of 0 gives max(8, 48) + 104 = 152, and a width of 100 gives 108
    // + 104 = 212.
    return std::max(m_nativeCameraWidth + 8, 48.0) + 104;
}

// --- Pages and modules ----------------------------------------------------------------

void Model::setSelected(const QString &page)
{
    selectPage(page, Transition::none());
}

void Model::setSelected(const QString &page, const Transition &transition)
{
    selectPage(page, transition);
}

void Model::selectPage(const QString &page, const Transition &transition)
{
    // An unchanged page keeps its earlier transition.
    if (m_selected == page)
        return;
    m_lastTransition = transition;
    m_selected = page;
    Q_EMIT selectedChanged();
}

void Model::setModule(const QString &id, bool enabled)
{
    // The list on disk may have changed since it was last read: switch this one module in
    // that list, never write back a stale one.
    m_platform.preferences->reload();
    if (isEnabled(id) == enabled)
        return;

    QStringList modules = m_enabledModules;
    if (enabled)
        modules.append(id);
    else
        modules.removeAll(id);
    // Storing announces the key, and following it applies the list (applyModules).
    m_platform.preferences->setStringList(PreferenceKeys::EnabledModules, modules);
}

void Model::applyModules(const QStringList &modules)
{
    // The comparison is order-sensitive, so a reordered list emits enabledModulesChanged, but the
    // loop below switches nothing for it.
    if (modules == m_enabledModules)
        return;
    const QStringList before = m_enabledModules;
    m_enabledModules = modules;
    Q_EMIT enabledModulesChanged();

    bool selectedGone = false;
    // Only known modules are switched; an unknown id in the list stays stored and does nothing.
    for (const ModuleDefinition &module : ModuleDefinition::all()) {
        const bool enabled = modules.contains(module.id);
        if (before.contains(module.id) == enabled)
            continue;
        applyModuleSwitch(module.id, enabled);
        selectedGone = selectedGone || (!enabled && m_selected == module.id);
    }
    if (selectedGone) {
        m_manualSelection = false;
        // When the shown page's module is switched off, the first enabled module in stored order
        // takes its place, or Home if none is left.
        selectPage(m_enabledModules.isEmpty() ? Pages::Home : m_enabledModules.first(), Transition::none());
    }
    updateContext();
}

void Model::applyModuleSwitch(const QString &id, bool enabled)
{
    if (id == Pages::Music) {
        if (enabled) {
            m_media->start();
        } else {
            m_media->stop();
            // The snapshot is cleared along with stopping, so automaticPage no longer sees stale
            // playing music.
            m_media->setSnapshot(std::nullopt);
        }
    } else if (id == Pages::Bar) {
        if (!enabled)
            m_overflow->setEnabled(false);
    } else if (id == Pages::Focus) {
        // Switching Focus off while the countdown runs pauses it, keeping the seconds left.
        if (!enabled && m_running)
            toggleTimer();
    } else if (id == Pages::Projects) {
        if (enabled)
            m_codex->refresh();
    }
}

// The order is music playing, then a running countdown, then music enabled, then Projects with a
// pinned project in the current list, then the first enabled page in a fixed order, else Home. For
// example, with Music off and Focus idle but enabled, Focus wins over a Projects page with
// favorites.
QString Model::automaticPage() const
{
    const std::optional<MediaSnapshot> snapshot = m_media->snapshot();
    if (isEnabled(Pages::Music) && snapshot && snapshot->playing)
        return Pages::Music;
    if (isEnabled(Pages::Focus) && m_running)
        return Pages::Focus;
    if (isEnabled(Pages::Music))
        return Pages::Music;
    // favorites() counts only pins present in the project list just read, which is why
    // projectsChanged also triggers updateContext.
    if (isEnabled(Pages::Projects) && !m_codex->favorites().isEmpty())
        return Pages::Projects;
    for (const QString &page : {Pages::Focus, Pages::Projects, Pages::Music, Pages::Shelf, Pages::Bar}) {
        if (isEnabled(page))
            return page;
    }
    return Pages::Home;
}

void Model::updateContext()
{
    if (!m_followActivity || m_manualSelection)
        return;
    selectPage(automaticPage(), reduceMotion() ? Transition::none() : Transition::easeInOut(PageChangeDuration));
}

// --- Preferences ----------------------------------------------------------------------
// Every assignment writes its key, even when the value is unchanged.

void Model::setTheme(const QString &theme)
{
    m_platform.preferences->setString(PreferenceKeys::Theme, theme);
    if (m_theme == theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged();
}

void Model::setThemeID(const QString &id)
{
    m_platform.preferences->setString(PreferenceKeys::ThemeID, id);
    if (m_themeID == id)
        return;
    m_themeID = id;
    Q_EMIT themeIDChanged();
}

void Model::setGlassTint(double tint)
{
    m_platform.preferences->setNumber(PreferenceKeys::GlassTint, tint);
    if (m_glassTint == tint)
        return;
    m_glassTint = tint;
    Q_EMIT glassTintChanged();
}

void Model::setAmbientMotion(bool on)
{
    m_platform.preferences->setBoolean(PreferenceKeys::AmbientMotion, on);
    if (m_ambientMotion == on)
        return;
    m_ambientMotion = on;
    Q_EMIT ambientMotionChanged();
}

void Model::setMusicStyle(const QString &style)
{
    m_platform.preferences->setString(PreferenceKeys::MusicStyle, style);
    if (m_musicStyle == style)
        return;
    m_musicStyle = style;
    Q_EMIT musicStyleChanged();
}

void Model::setLiveSpectrum(bool on)
{
    m_platform.preferences->setBoolean(PreferenceKeys::LiveSpectrum, on);
    if (m_liveSpectrum == on)
        return;
    m_liveSpectrum = on;
    Q_EMIT liveSpectrumChanged();
}

void Model::setFollowActivity(bool follow)
{
    m_platform.preferences->setBoolean(PreferenceKeys::FollowActivity, follow);
    if (m_followActivity == follow)
        return;
    m_followActivity = follow;
    Q_EMIT followActivityChanged();
}

bool Model::launchAtLogin() const
{
    return m_platform.loginItem && m_platform.loginItem->isEnabled();
}

void Model::setLaunchAtLogin(bool on)
{
    m_launchAtLoginProblem = m_platform.loginItem ? m_platform.loginItem->setEnabled(on)
                                                  : QStringLiteral("Starting at login is not available here");
    Q_EMIT launchAtLoginChanged();
}

// --- Focus timer ----------------------------------------------------------------------

int Model::secondsLeft() const
{
    if (!m_deadline)
        return m_remaining;
    const qint64 millisecondsLeft = m_platform.clock->now().msecsTo(*m_deadline);
    // The value rounds up: 1500 ms left shows 2 s, and a deadline already passed shows 0.
    return std::max(0, static_cast<int>(std::ceil(millisecondsLeft / 1000.0)));
}

QString Model::formatTime(int seconds)
{
    // Minutes are not wrapped into hours: 125 gives "02:05" and 3600 gives "60:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString Model::time() const
{
    return formatTime(m_remaining);
}

void Model::toggleTimer()
{
    if (m_running) {
        // Pausing freezes the seconds still due, so resuming sets a new deadline from them.
        m_remaining = secondsLeft();
        m_deadline.reset();
        m_running = false;
    } else {
        // Starting after the countdown has finished begins the whole duration again.
        if (m_remaining == 0)
            m_remaining = m_duration;
        // Time left is measured against a deadline, so late or missed ticks do not make the
        // countdown drift.
        m_deadline = m_platform.clock->now().addMSecs(qint64(m_remaining) * 1000);
        m_running = true;
    }
    runTicker();
    Q_EMIT timerChanged();
}

void Model::runTicker()
{
    // An active ticker is not restarted, so resuming or resetting does not shift its interval.
    if (!m_running)
        m_ticker->stop();
    else if (!m_ticker->isActive())
        m_ticker->start(TickInterval);
}

void Model::resetTimer()
{
    m_running = false;
    m_deadline.reset();
    m_remaining = m_duration;
    runTicker();
    Q_EMIT timerChanged();
}

void Model::preset(int minutes)
{
    m_running = false;
    m_deadline.reset();
    // A preset stops any running countdown and fills it with the new length.
    m_duration = minutes * 60;
    m_remaining = m_duration;
    runTicker();
    Q_EMIT timerChanged();
}

void Model::tick()
{
    if (!m_running || !m_deadline)
        return;
    const int left = secondsLeft();
    // timerChanged fires only when the shown second changes, not on every tick.
    if (left != m_remaining) {
        m_remaining = left;
        Q_EMIT timerChanged();
    }
    if (m_remaining > 0)
        return;

    m_running = false;
    m_deadline.reset();
    runTicker();
    Q_EMIT timerChanged();
    if (m_platform.sound)
        m_platform.sound->play(QStringLiteral("Glass"));
    // The hand-made flag is set before setExpanded, so the updateContext inside it leaves Focus on
    // show.
    selectPage(Pages::Focus, Transition::none());
    m_manualSelection = true;
    setExpanded(true);
    Q_EMIT timerCompleted();
}

// --- File shelf -----------------------------------------------------------------------

void Model::add(const QList<QUrl> &urls)
{
    // A set of what is there already keeps a drop of thousands of files from taking
    // quadratic time.
    QSet<QUrl> present(m_files.cbegin(), m_files.cend());
    bool changed = false;
    for (const QUrl &url : urls) {
        // The set also grows inside the loop, so a URL repeated within one drop is added once.
        if (present.contains(url))
            continue;
        present.insert(url);
        m_files.append(url);
        changed = true;
    }
    if (changed)
        Q_EMIT filesChanged();
}

void Model::remove(const QUrl &url)
{
    // Every copy of the URL is removed; a URL not on the shelf emits nothing.
    if (m_files.removeAll(url) > 0)
        Q_EMIT filesChanged();
}

void Model::fileDragEntered()
{
    // Expanding first lets updateContext run its automatic choice, and the Shelf selection after
    // it overrides that.
    setExpanded(true);
    m_manualSelection = true;
    selectPage(Pages::Shelf, Transition::none());
}

void Model::dropFiles(const QList<QUrl> &urls)
{
    add(urls);
    // Here the hand-made flag is set before expanding, so updateContext inside setExpanded keeps
    // the Shelf.
    m_manualSelection = true;
    selectPage(Pages::Shelf, Transition::none());
    setExpanded(true);
}

} // namespace Tavelin
