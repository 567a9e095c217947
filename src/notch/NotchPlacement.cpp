/*
 * Turns the screens, the screen and camera-width preferences and the model's expanded state into
 * the panel's frame. Every input change funnels into update(). update() picks a screen with
 * choose(), applies the simulated housing, and writes the bar's geometry back into the model and
 * the overflow. Only after that does it read those model values to compute the frame. Signals fire
 * only for values that actually changed.
 */
#include "notch/NotchPlacement.h"

#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "overflow/MenuOverflow.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace Tavelin {

NotchPlacement::NotchPlacement(Model *model, Screens *screens, Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_screens(screens)
    , m_preferences(preferences)
{
    // The pointer screen is not among these inputs; setPointerScreen reaches update() separately.
    connect(model, &Model::panelExpandedChanged, this, &NotchPlacement::update);
    connect(screens, &Screens::screensChanged, this, &NotchPlacement::update);
    connect(preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::CameraWidth || key == PreferenceKeys::Screen)
            update();
    });
    // Runs once so the frame and the model's values are set before the first change arrives.
    update();
}

void NotchPlacement::setExpandedPanelSize(QSizeF size)
{
    if (m_expandedPanelSize == size)
        return;
    m_expandedPanelSize = size;
    update();
}

void NotchPlacement::setPointerScreen(const QString &name)
{
    if (m_pointerScreen == name)
        return;
    m_pointerScreen = name;
    // A pointer move only matters when the preference is "pointer"; otherwise the choice ignores
    // it.
    if (followsPointer())
        update();
}

bool NotchPlacement::followsPointer() const
{
    return m_preferences && m_preferences->string(PreferenceKeys::Screen) == Pointer;
}

NotchPlacement::Choice NotchPlacement::choose(const QList<ScreenDescription> &screens,
                                              const std::optional<ScreenDescription> &primary,
                                              const QString &preference, const QString &pointerScreen)
{
    const auto hasArea = [](const ScreenDescription &screen) { return !screen.frame.isEmpty(); };
    std::optional<ScreenDescription> fallback = primary;
    // An absent or empty primary screen is replaced by the first screen with area. If there is
    // none, fallback stays empty and update() leaves the panel where it was.
    if (!fallback || !hasArea(*fallback)) {
        fallback.reset();
        const auto usable = std::find_if(screens.cbegin(), screens.cend(), hasArea);
        if (usable != screens.cend())
            fallback = *usable;
    }
    const QString wanted = preference == Pointer ? pointerScreen : preference;
    // "primary", or "pointer" while the pointer's screen is unknown, is no problem to report.
    if (preference == Primary || wanted.isEmpty())
        return {fallback, {}};
    const auto named = std::find_if(screens.cbegin(), screens.cend(),
                                    [&](const ScreenDescription &screen) { return screen.name == wanted; });
    if (named != screens.cend() && hasArea(*named))
        return {*named, {}};
    // A pointer screen that vanished or has no area silently falls back, with no problem text,
    // unlike a named screen.
    if (preference == Pointer)
        return {fallback, {}};
    return {fallback, QStringLiteral("no screen named \"%1\" is connected; the bar is on the primary screen").arg(wanted)};
}

void NotchPlacement::update()
{
    Model *model = m_model.data();
    // The QPointers are null once the model, screens or preferences are destroyed, and nothing can
    // be measured then.
    if (!model || !m_screens || !m_preferences)
        return;
    const bool followsPointer = this->followsPointer();
    if (followsPointer != m_followsPointer) {
        m_followsPointer = followsPointer;
        Q_EMIT followsPointerChanged();
    }
    // A missing preference counts as "primary", so choose() takes the fallback.
    const QString preference = m_preferences->string(PreferenceKeys::Screen).value_or(Primary);
    const Choice choice = choose(m_screens->screens(), m_screens->primaryScreen(), preference, m_pointerScreen);
    if (choice.problem != m_screenProblem) {
        m_screenProblem = choice.problem;
        Q_EMIT screenProblemChanged();
    }
    std::optional<ScreenDescription> screen = choice.screen;
    if (!screen)
        return; // the panel stays where it was until a screen comes back
    const bool expanded = model->panelExpanded();
    // A panel along this screen's top sets the bar's height; elsewhere the primary's does.
    const double thickness = screen->reservedTop > 0 ? screen->reservedTop : m_screens->statusBarThickness();
    const double cameraWidth = m_preferences->number(PreferenceKeys::CameraWidth).value_or(0);
    *screen = NotchGeometry::withCameraHousing(*screen, cameraWidth, thickness);

    // These model values must be set before placementArea and panelFrame below read
    // nativeCameraWidth and compactHeight back from the model. A housing that resolves to none
    // sets the width to 0.
    model->setNativeCameraWidth(NotchGeometry::cameraGap(*screen));
    model->setCompactHeight(NotchGeometry::barHeight(*screen, thickness));

    MenuOverflow *overflow = model->overflow();
    overflow->setExpanded(expanded);
    overflow->setLeftEdge(NotchGeometry::cardLeftEdge(screen->frame));
    // Forced hiding is cleared only when collapsed; while expanded any existing forced state is
    // left for updateHidden.
    if (!expanded)
        overflow->setForcedHidden(false);
    overflow->updateHidden();

    const QRectF area = NotchGeometry::placementArea(*screen, model->nativeCameraWidth());
    const QRectF frame = NotchGeometry::panelFrame(area, expanded, model->compactWidth(), model->compactHeight(),
                                                   m_expandedPanelSize);
    // A nonzero gap means the panel sits over the top panel instead of below it.
    const bool overPanels = model->nativeCameraWidth() > 0;
    if (screen != m_screen) {
        m_screen = screen;
        Q_EMIT screenChanged();
    }
    // frameChanged also covers overPanels, so a change in either one emits it.
    if (frame == m_frame && overPanels == m_overPanels)
        return;
    m_frame = frame;
    m_overPanels = overPanels;
    Q_EMIT frameChanged();
}

} // namespace Tavelin
