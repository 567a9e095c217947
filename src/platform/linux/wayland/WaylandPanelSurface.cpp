#include "platform/linux/wayland/WaylandPanelSurface.h"

#include "platform/linux/wayland/PanelWindowProperties.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace Tavelin {

WaylandPanelSurface::WaylandPanelSurface(QWidget *window)
    : PanelSurface(window)
    , m_window(window)
{
    window->winId();
    QWindow *handle = window->windowHandle();
    handle->setProperty(PanelWindowProperties::LayerSurface, true);
    handle->setProperty(PanelWindowProperties::ExclusiveZone, 0);
    handle->setProperty(PanelWindowProperties::Overlay, false);
    handle->setProperty(PanelWindowProperties::KeyboardInteractive, false);
    handle->setProperty(PanelWindowProperties::KeyboardExclusive, false);
    handle->setProperty(PanelWindowProperties::InputRegion, QRegion());
    handle->installEventFilter(this);
    followDrags(handle);
    // A layer surface stays on the output it was made for: when an output goes away, the bar
    // is made anew on the primary screen (compositors need not say so themselves).
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        QTimer::singleShot(0, this, &WaylandPanelSurface::placeAgain);
    });
}

void WaylandPanelSurface::setIgnoresMouseEvents(bool ignores)
{
    m_ignores = ignores;
    applyInputRegion();
}

void WaylandPanelSurface::setInputRegion(const QRegion &region)
{
    m_inputRegion = region;
    applyInputRegion();
}

void WaylandPanelSurface::applyInputRegion()
{
    // The plugin sends the region only when the property's value changes. An empty region also
    // makes the compositor send the pointer's leave.
    if (m_window)
        m_window->windowHandle()->setProperty(PanelWindowProperties::InputRegion,
                                              m_ignores ? QRegion() : m_inputRegion);
}

void WaylandPanelSurface::setOverPanels(bool over)
{
    // -1: not moved for other surfaces' exclusive zones, i.e. over a top panel. Never positive:
    // the bar reserves no space of its own.
    if (m_window)
        m_window->windowHandle()->setProperty(PanelWindowProperties::ExclusiveZone, over ? -1 : 0);
}

void WaylandPanelSurface::setAboveFullScreen(bool above)
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || handle->property(PanelWindowProperties::Overlay).toBool() == above)
        return;
    handle->setProperty(PanelWindowProperties::Overlay, above);
    // The plugin moves the surface itself where it can; otherwise the new surface is made on the
    // layer asked for.
    if (!qApp->property(PanelWindowProperties::LayerChangeable).toBool() && m_window->isVisible()) {
        m_window->hide();
        m_window->show();
    }
}

void WaylandPanelSurface::setKeyboardInteractive(bool interactive)
{
    m_keyboardInteractive = interactive;
    if (!interactive) {
        m_keyboardRequested = false;
        setKeyboardExclusive(false);
    }
    applyKeyboardInteractivity();
}

void WaylandPanelSurface::takeKeyboard()
{
    if (!m_window || m_window->windowHandle()->isActive())
        return;
    m_keyboardRequested = true;
    setKeyboardExclusive(true);
    applyKeyboardInteractivity();
}

void WaylandPanelSurface::applyKeyboardInteractivity()
{
    if (m_window)
        m_window->windowHandle()->setProperty(PanelWindowProperties::KeyboardInteractive,
                                              m_keyboardInteractive && m_keyboardRequested);
}

void WaylandPanelSurface::setKeyboardExclusive(bool exclusive)
{
    if (m_window)
        m_window->windowHandle()->setProperty(PanelWindowProperties::KeyboardExclusive, exclusive);
}

void WaylandPanelSurface::setBlurRegion(const std::optional<QRegion> &region)
{
    // The plugin sends it only when it changes.
    if (m_window)
        m_window->windowHandle()->setProperty(PanelWindowProperties::BlurRegion, region ? QVariant(*region) : QVariant());
}

bool WaylandPanelSurface::eventFilter(QObject *watched, QEvent *event)
{
    // The compositor reports the pointer only over the input region.
    if (event->type() == QEvent::Enter)
        setPointerOnRegion(true);
    else if (event->type() == QEvent::Leave)
        setPointerOnRegion(false);
    // The keyboard came: a click elsewhere may take it away again.
    if (event->type() == QEvent::FocusIn)
        setKeyboardExclusive(false);
    if (event->type() == QEvent::Expose && m_window && m_window->windowHandle()->isExposed()) {
        // Shown again: a later withdrawal starts counting afresh.
        m_placements = 0;
        // Qt moved the window to the screen's corner while it had no surface: give it back the
        // place the app gave it, where the compositor shows it, so positions read in it are true.
        QWindow *handle = m_window->windowHandle();
        if (handle->geometry() != m_window->geometry())
            handle->setGeometry(m_window->geometry());
    }
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == PanelWindowProperties::BufferScale
        && m_window) {
        // On an output of another scale: drawn anew at its ratio, cached layers included.
        m_window->update();
    }
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == PanelWindowProperties::Closed
        && watched->property(PanelWindowProperties::Closed).toBool()) {
        // Not from inside the compositor's event.
        QTimer::singleShot(0, this, &WaylandPanelSurface::placeAgain);
    }
    return PanelSurface::eventFilter(watched, event);
}

void WaylandPanelSurface::placeAgain()
{
    QWidget *window = m_window.data();
    if (!window)
        return;
    QWindow *handle = window->windowHandle();
    handle->setProperty(PanelWindowProperties::Closed, QVariant());
    // A compositor left without outputs withdraws every new surface too: wait for an output.
    if (m_placements >= MaxPlacementsPerOutput) {
        if (!m_waitingForScreen) {
            m_waitingForScreen = connect(qApp, &QGuiApplication::screenAdded, this, [this] {
                disconnect(m_waitingForScreen);
                m_placements = 0;
                placeAgain();
            });
        }
        window->hide();
        return;
    }
    ++m_placements;
    std::fputs("Tavelin: the bar's output went away; placing the bar again\n", stderr);
    // Hiding destroys the layer surface; showing makes a new one, on the primary screen.
    window->hide();
    if (QScreen *primary = QGuiApplication::primaryScreen())
        handle->setScreen(primary);
    window->show();
}

} // namespace Tavelin
