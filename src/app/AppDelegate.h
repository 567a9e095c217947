#pragma once

#include "ui/NotchPanel.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace Tavelin {

class ArtworkLookup;
class LinuxPlatform;
class Model;
class NotchPlacement;
class NotchVisibility;
class PointerScreenFollower;
class X11FullScreenWatch;
class NotchPointerController;
class NotchView;
class PanelSurface;
class StatusItem;
class X11PanelFocus;

// Builds the notch panel and the status item at launch, keeps the panel's frame in step with
// the model and the screens, and stops the services at exit.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(LinuxPlatform &platform, QObject *parent = nullptr);
    // Looks artwork up through the given lookup (benchmarks point it at a loopback catalog).
    AppDelegate(LinuxPlatform &platform, std::shared_ptr<ArtworkLookup> artworkLookup, QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Menu actions. The card opened on request (the menu, the tray item, the shortcut, the
    // control interface) takes the keyboard and gives it back when it closes; opened by the
    // pointer resting on the bar, it leaves the keyboard where it is.
    void open();
    void quit();
    // From the control interface and the keyboard shortcut. A non-empty page, matched without
    // regard to case, is chosen as if from the header (automatic selection pauses until the card
    // closes); an unknown one chooses Focus; an empty one keeps the current page.
    void openPage(const QString &page);
    void close();
    void toggle();
    // Hides the bar until shown again, also across restarts; the card still opens on request.
    void setBarHidden(bool hidden);
    bool barHidden() const;
    // The connector of the bar's screen, and why the `screen` preference is not followed (empty
    // when it is).
    QString barScreen() const;
    QString screenProblem() const;

    Model *model() const { return m_model; }
    NotchPlacement *placement() const { return m_placement; }
    NotchVisibility *visibility() const { return m_visibility; }
    NotchPanel *panel() const { return m_panel; }

Q_SIGNALS:
    // The panel has been painted for the first time.
    void firstPaint();
    // The bar's screen, or the problem with the screen preference, changed.
    void barScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createPanel();
    void createStatusItem();
    void subscribeToLayoutChanges();
    void positionLater();
    void applyPlacement();
    void moveToBarScreen();
    void applyVisibility();
    void updateStatusMenu();
    void applyTransparency();
    void followExpansion(bool expanded);

    LinuxPlatform &m_platform;
    Model *m_model;
    QPointer<NotchPanel> m_panel;
    NotchView *m_view = nullptr;
    PanelSurface *m_surface = nullptr;
    X11PanelFocus *m_focus = nullptr;
    std::unique_ptr<StatusItem> m_status;
    NotchPlacement *m_placement = nullptr;
    NotchVisibility *m_visibility = nullptr;
    X11FullScreenWatch *m_fullScreen = nullptr;
    PointerScreenFollower *m_pointerScreen = nullptr;
    NotchPointerController *m_pointer = nullptr;
    bool m_painted = false;
    // Benchmarks time an open from the outside by the open card's first frame.
    bool m_reportCardPaint = false;
};

} // namespace Tavelin
