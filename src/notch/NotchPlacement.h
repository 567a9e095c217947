#pragma once

#include "notch/NotchGeometry.h"
#include "platform/Screens.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace Tavelin {

class Model;
class Preferences;

// Where the notch panel goes: measures the bar's screen and the camera width, keeps the model's
// geometry values and the overflow's idea of the card in step, and publishes the panel's frame.
// It follows its inputs itself (the window size the model asks for, the screens, the
// camera-width preference), so a change of any of them moves the panel at once.
class NotchPlacement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(bool overPanels READ overPanels NOTIFY frameChanged)

public:
    NotchPlacement(Model *model, Screens *screens, Preferences *preferences, QObject *parent = nullptr);

    // Where the window system would give the open panel's transparent margins clicks, the open
    // panel is only as large as the card.
    void setExpandedPanelSize(QSizeF size);

    // The screen the bar is on; none while there is no screen at all.
    std::optional<ScreenDescription> screen() const { return m_screen; }
    // The panel's frame in screen coordinates (origin bottom left, y up); empty without a screen.
    QRectF frame() const { return m_frame; }
    // The bar hangs over the top panel (a camera housing) rather than under it.
    bool overPanels() const { return m_overPanels; }

    // Why the `screen` preference could not be followed (it names no screen that is there);
    // empty when it is followed.
    QString screenProblem() const { return m_screenProblem; }

    // The screen the pointer rests on, for the "pointer" preference: the name of a screen, or
    // empty when unknown.
    void setPointerScreen(const QString &name);
    QString pointerScreen() const { return m_pointerScreen; }
    // Whether the bar follows the pointer: the placement wants to know where it rests.
    bool followsPointer() const;

    // The preference's choice among the screens: "primary" (or no usable value) the primary
    // screen, "pointer" the screen named by `pointerScreen` (the primary one while unknown), any
    // other text the screen of that name. A screen that is not there or has no area gives the
    // primary one, and the problem says why; the primary one without an area gives the first
    // screen with one.
    struct Choice
    {
        std::optional<ScreenDescription> screen;
        QString problem;
    };
    static Choice choose(const QList<ScreenDescription> &screens, const std::optional<ScreenDescription> &primary,
                         const QString &preference, const QString &pointerScreen);

    static inline const QString Primary = QStringLiteral("primary");
    static inline const QString Pointer = QStringLiteral("pointer");

    // Measures again and publishes what changed.
    void update();

Q_SIGNALS:
    void frameChanged();
    // Another screen, or the same screen changed.
    void screenChanged();
    void screenProblemChanged();
    void followsPointerChanged();

private:
    QPointer<Model> m_model;
    QPointer<Screens> m_screens;
    QPointer<Preferences> m_preferences;
    QSizeF m_expandedPanelSize = NotchGeometry::ExpandedPanelSize;
    std::optional<ScreenDescription> m_screen;
    QRectF m_frame;
    bool m_overPanels = false;
    QString m_screenProblem;
    QString m_pointerScreen;
    bool m_followsPointer = false;
};

} // namespace Tavelin
