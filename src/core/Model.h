#pragma once

#include "core/ModuleDefinition.h"
#include "core/Transition.h"
#include "platform/PlatformContext.h"
#include "theme/NotchTheme.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace Tavelin {

class ClockTimer;
class CodexProjects;
class MenuOverflow;
class ArtworkLookup;
class LiveSpectrum;
class UniversalMedia;

// The one application state: preferences, modules and the page shown, the expand/collapse
// handshake with the window, the focus timer and the file shelf. It draws nothing.
class Model : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool panelExpanded READ panelExpanded NOTIFY panelExpandedChanged)
    Q_PROPERTY(double nativeCameraWidth READ nativeCameraWidth WRITE setNativeCameraWidth NOTIFY geometryChanged)
    Q_PROPERTY(double compactHeight READ compactHeight WRITE setCompactHeight NOTIFY geometryChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(int remaining READ remaining NOTIFY timerChanged)
    Q_PROPERTY(int duration READ duration NOTIFY timerChanged)
    Q_PROPERTY(bool running READ running NOTIFY timerChanged)
    Q_PROPERTY(QList<QUrl> files READ files NOTIFY filesChanged)
    Q_PROPERTY(QString themeID READ themeID WRITE setThemeID NOTIFY themeIDChanged)
    Q_PROPERTY(double glassTint READ glassTint WRITE setGlassTint NOTIFY glassTintChanged)
    Q_PROPERTY(bool ambientMotion READ ambientMotion WRITE setAmbientMotion NOTIFY ambientMotionChanged)
    Q_PROPERTY(QString musicStyle READ musicStyle WRITE setMusicStyle NOTIFY musicStyleChanged)
    Q_PROPERTY(bool followActivity READ followActivity WRITE setFollowActivity NOTIFY followActivityChanged)
    Q_PROPERTY(QStringList enabledModules READ enabledModules NOTIFY enabledModulesChanged)
    Q_PROPERTY(bool liveSpectrum READ liveSpectrum WRITE setLiveSpectrum NOTIFY liveSpectrumChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)

public:
    static constexpr double CollapseShrinkDelay = 0.6;
    static constexpr double TickInterval = 0.5;
    static constexpr double PageChangeDuration = 0.24;

    explicit Model(const PlatformContext &platform, QObject *parent = nullptr);
    // Looks artwork up through the given lookup instead of the default repository.
    Model(const PlatformContext &platform, std::shared_ptr<ArtworkLookup> artworkLookup, QObject *parent = nullptr);
    ~Model() override;

    UniversalMedia *media() const { return m_media; }
    CodexProjects *codex() const { return m_codex; }
    MenuOverflow *overflow() const { return m_overflow; }
    // The sound's band levels for the spectrum views.
    LiveSpectrum *spectrum() const { return m_spectrum; }
    // The desktop services the model was built with, for views that reach the desktop too.
    const PlatformContext &platform() const { return m_platform; }

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The animation that the latest change of `expanded` or `selected` asked for.
    Transition lastTransition() const { return m_lastTransition; }

    double nativeCameraWidth() const { return m_nativeCameraWidth; }
    void setNativeCameraWidth(double width);
    double compactHeight() const { return m_compactHeight; }
    void setCompactHeight(double height);
    double compactWidth() const;

    QString selected() const { return m_selected; }
    void setSelected(const QString &page);
    // The same, asking the views to animate the change with `transition`.
    void setSelected(const QString &page, const Transition &transition);
    bool manualSelection() const { return m_manualSelection; }
    void setManualSelection(bool manual) { m_manualSelection = manual; }

    QStringList enabledModules() const { return m_enabledModules; }
    bool isEnabled(const QString &module) const { return m_enabledModules.contains(module); }
    void setModule(const QString &id, bool enabled);
    void updateContext();

    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);
    QString themeID() const { return m_themeID; }
    void setThemeID(const QString &id);
    const NotchTheme &palette() const { return NotchTheme::lookup(m_themeID); }
    double glassTint() const { return m_glassTint; }
    void setGlassTint(double tint);
    bool ambientMotion() const { return m_ambientMotion; }
    void setAmbientMotion(bool on);
    QString musicStyle() const { return m_musicStyle; }
    void setMusicStyle(const QString &style);
    bool followActivity() const { return m_followActivity; }
    void setFollowActivity(bool follow);
    bool liveSpectrum() const { return m_liveSpectrum; }
    void setLiveSpectrum(bool on);
    // Start at login. Read from the desktop's autostart entry each time, so an entry removed
    // by hand reads as off; a change that fails leaves it as it was and says why in
    // launchAtLoginProblem() until the next change.
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);
    QString launchAtLoginProblem() const { return m_launchAtLoginProblem; }

    // Focus timer.
    int remaining() const { return m_remaining; }
    int duration() const { return m_duration; }
    bool running() const { return m_running; }
    std::optional<QDateTime> deadline() const { return m_deadline; }
    QString time() const;
    static QString formatTime(int seconds);
    void toggleTimer();
    void resetTimer();
    void preset(int minutes);

    // File shelf.
    QList<QUrl> files() const { return m_files; }
    void add(const QList<QUrl> &urls);
    void remove(const QUrl &url);
    // A drag with files reached the notch, and files were dropped on it.
    void fileDragEntered();
    void dropFiles(const QList<QUrl> &urls);

    // The size the window should have: large just before the card starts to grow, small once
    // the card has shrunk after a collapse.
    bool panelExpanded() const { return m_panelExpanded; }

Q_SIGNALS:
    void expandedChanged(bool expanded);
    void panelExpandedChanged(bool panelExpanded);
    void geometryChanged();
    void selectedChanged();
    void themeChanged();
    void timerChanged();
    void filesChanged();
    void themeIDChanged();
    void glassTintChanged();
    void ambientMotionChanged();
    void musicStyleChanged();
    void followActivityChanged();
    void liveSpectrumChanged();
    void enabledModulesChanged();
    void launchAtLoginChanged();
    // The focus countdown reached zero.
    void timerCompleted();

private:
    void loadPreferences();
    void followWhatChoosesThePage();
    void followStoredPreference(const QString &key);
    // Takes a list of enabled modules, starting and stopping what each switched module needs.
    void applyModules(const QStringList &modules);
    void applyModuleSwitch(const QString &id, bool enabled);
    void tick();
    void runTicker();
    int secondsLeft() const;
    void selectPage(const QString &page, const Transition &transition);
    QString automaticPage() const;
    bool reduceMotion() const;
    void setPanelExpanded(bool expanded);

    PlatformContext m_platform;
    UniversalMedia *m_media = nullptr;
    CodexProjects *m_codex = nullptr;
    MenuOverflow *m_overflow = nullptr;
    LiveSpectrum *m_spectrum = nullptr;

    bool m_expanded = false;
    bool m_panelExpanded = false;
    double m_nativeCameraWidth = 0;
    double m_compactHeight = 38;
    QString m_selected = Pages::Music;
    QString m_theme;
    int m_remaining = 1500;
    int m_duration = 1500;
    bool m_running = false;
    QList<QUrl> m_files;
    QString m_themeID;
    double m_glassTint = 0.3;
    bool m_ambientMotion = true;
    QString m_musicStyle;
    bool m_followActivity = true;
    bool m_liveSpectrum = true;
    QStringList m_enabledModules;
    bool m_manualSelection = false;
    QString m_launchAtLoginProblem;
    std::optional<QDateTime> m_deadline;
    Transition m_lastTransition;

    ClockTimer *m_ticker = nullptr;
    ClockTimer *m_pendingResize = nullptr;
};

} // namespace Tavelin
