#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

class QWidget;

namespace Tavelin {

// The keyboard for the notch panel, which never takes it by itself: while the card is open on
// the user's request the window accepts focus and becomes the active one, and afterwards the
// window that had the keyboard gets it back. The panel stays mapped all along (unmapping it to
// change its hints would make it flicker): only its input hint changes.
class X11PanelFocus : public QObject
{
    Q_OBJECT
public:
    explicit X11PanelFocus(QWidget *window, QObject *parent = nullptr);

    // Makes the panel the active window, remembering which window had the keyboard.
    void take();
    // Gives the keyboard back to that window if the panel still has it, and stops accepting it.
    void giveBack();
    // Whether the X server's input focus is on the panel.
    bool holds() const;
    // Whether the panel currently says it takes the keyboard (its WM_HINTS input field).
    bool acceptsFocus() const;

private:
    void setAcceptsFocus(bool accepts);
    uint32_t activeWindow() const;
    void activate(uint32_t window, uint32_t current) const;
    bool exists(uint32_t window) const;

    QPointer<QWidget> m_window;
    uint32_t m_previous = 0;
    bool m_taken = false;
};

} // namespace Tavelin
