#pragma once

#include "overflow/OverflowItem.h"
#include "platform/AccessibleElement.h"
#include "platform/Clock.h"
#include "platform/PlatformContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace Tavelin {

class StatusItem;

// The menu bar overflow: discovers other applications' menu bar controls, hides a group
// of them behind a divider while the card covers them, and presses them on request.
class MenuOverflow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tavelin::OverflowItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(double leftEdge READ leftEdge WRITE setLeftEdge NOTIFY leftEdgeChanged)
    Q_PROPERTY(bool forcedHidden READ forcedHidden WRITE setForcedHidden NOTIFY forcedHiddenChanged)

public:
    // The permission operations, fixed at creation. Empty ones take the platform's.
    struct Operations
    {
        std::function<bool()> accessCheck;
        std::function<bool(const QUrl &)> settingsOpener;
        std::function<void()> permissionPrompt;
    };

    static constexpr double DividerLength = 22;
    static constexpr double HidingLength = 10000;
    static constexpr double PanelWidth = 620;
    static constexpr double MonitorInterval = 1.5;
    static constexpr double RescanDelay = 0.3;
    static constexpr double AutoGracePeriod = 0.5;
    static constexpr double ShowGroupPeriod = 8;
    static constexpr double MinimumScanInterval = 5;
    static constexpr double ActivationDelay = 0.25;

    explicit MenuOverflow(const PlatformContext &platform, QObject *parent = nullptr);
    MenuOverflow(const PlatformContext &platform, Operations operations, QObject *parent = nullptr);
    ~MenuOverflow() override;

    // The desktop's accessibility settings, for settingsOpener.
    static QUrl accessibilityURL();
    static inline const QString HidingUnavailable = QStringLiteral("Hiding panel icons is not available on this desktop");
    // What to do when no settings program could be opened.
    static inline const QString NoSettingsProgram =
        QStringLiteral(u"No accessibility settings found. Turn on assistive technologies in GNOME or KDE Settings → "
                       u"Accessibility, or run: gsettings set org.gnome.desktop.interface toolkit-accessibility true");
    static QString dividerAutosaveName() { return QStringLiteral("TavelinOverflowDivider"); }
    static QList<OverflowItem> discover(const QList<AccessibleApplication> &applications, double screenWidth,
                                        double topLimit);
    // The lowest y (exclusive) of a control in the strip: the strip's height or the notch's,
    // whichever is taller, and a margin.
    static double topLimit(double topInset, double stripHeight);
    // With the tray's status icons, leaving out those of ownProcessId.
    static QList<OverflowItem> discover(const QList<AccessibleApplication> &applications, const AccessibleTray &tray,
                                        qint64 ownProcessId, double screenWidth, double topLimit);

    QList<OverflowItem> items() const { return m_items; }
    bool enabled() const { return m_enabled; }
    bool hidden() const { return m_hidden; }
    bool trusted() const { return m_trusted; }
    bool isScanning() const { return m_isScanning; }
    std::optional<QString> error() const { return m_error; }
    QString status() const;
    // The discovered controls left of the divider.
    QList<OverflowItem> group() const;

    // Where the card lies, from the panel placement: whether it is open and its left edge on
    // the screen. The group is hidden only for controls under it.
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    double leftEdge() const { return m_leftEdge; }
    void setLeftEdge(double leftEdge);
    // The user asked to hide the group while the card is open, whatever lies under it.
    bool forcedHidden() const { return m_forcedHidden; }
    void setForcedHidden(bool forced);
    // Written by the tray page while it is shown.
    bool viewVisible = false;

    void prepare();
    void shutdown();
    void refresh();
    void updateHidden();
    void configureMonitor();
    void syncPermission();
    void setEnabled(bool enabled);
    void showGroup();
    void hideGroup();
    void requestAccess();
    void activate(const OverflowItem &item);

    // A prepared state in place of the desktop's, for previews and tests. The published
    // properties take these values, and from then on the controller leaves the platform alone
    // (no permission checks, scans or monitor), so the state stays as shown.
    struct Preview
    {
        bool trusted = true;
        bool enabled = false;
        bool scanning = false;
        QList<OverflowItem> items;
        std::optional<QString> error;
    };
    void showPreview(const Preview &preview);

    // For the tray page and tests: whether the monitor runs and the divider's state.
    bool isMonitoring() const { return m_monitor != nullptr; }
    StatusItem *divider() const { return m_divider.get(); }

Q_SIGNALS:
    void itemsChanged();
    void enabledChanged();
    void hiddenChanged();
    void trustedChanged();
    void isScanningChanged();
    void errorChanged();
    void expandedChanged();
    void leftEdgeChanged();
    void forcedHiddenChanged();

private:
    struct MenuBarStrip
    {
        double screenWidth;
        double topLimit;
    };

    void monitorTick();
    void stopMonitor();
    bool monitorNeeded() const;
    void runScan();
    void finishScan(int generation, const QList<OverflowItem> &result);
    void finishActivation(const QString &title, bool performed);
    void after(double seconds, std::function<void()> action);
    std::optional<double> measureDivider() const;
    MenuBarStrip menuBarStrip() const;
    double now() const;

    void setItems(const QList<OverflowItem> &items);
    void setHidden(bool hidden);
    void setTrusted(bool trusted);
    void setScanning(bool scanning);
    void setError(const std::optional<QString> &error);
    void setDividerLength(double length);

    PlatformContext m_platform;
    Operations m_operations;

    QList<OverflowItem> m_items;
    bool m_enabled = false;
    bool m_hidden = false;
    bool m_trusted = false;
    bool m_isScanning = false;
    std::optional<QString> m_error;
    bool m_expanded = false;
    double m_leftEdge = 0;
    bool m_forcedHidden = false;

    std::unique_ptr<StatusItem> m_divider;
    std::optional<double> m_dividerX;
    QPointer<ClockTimer> m_monitor;
    bool m_awaitingPermission = false;
    double m_suppressUntil = -std::numeric_limits<double>::infinity();
    double m_lastScan = -std::numeric_limits<double>::infinity();
    int m_generation = 0;
    bool m_previewing = false;
};

} // namespace Tavelin
