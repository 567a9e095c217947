/*
 * Recomputes three published flags (hidden, above full screen, bar shown) from the preferences,
 * the full-screen watch, the placement's screen and the model's expansion, and runs again whenever
 * any of these changes. Each flag emits only when its value changes. An opening on request is
 * remembered until the model reports the card collapsed.
 */
#include "notch/NotchVisibility.h"

#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "notch/NotchPlacement.h"
#include "platform/FullScreenWatch.h"
#include "platform/Preferences.h"

namespace Tavelin {

NotchVisibility::NotchVisibility(Model *model, Preferences *preferences, NotchPlacement *placement,
                                 FullScreenWatch *fullScreen, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_preferences(preferences)
    , m_placement(placement)
    , m_fullScreen(fullScreen)
{
    connect(model, &Model::panelExpandedChanged, this, [this](bool expanded) {
        // Asked for until the card has shrunk again.
        if (!expanded)
            m_openedOnRequest = false;
        update();
    });
    connect(preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::Hidden || key == PreferenceKeys::HideInFullScreen)
            update();
    });
    connect(placement, &NotchPlacement::screenChanged, this, &NotchVisibility::update);
    if (fullScreen)
        connect(fullScreen, &FullScreenWatch::changed, this, &NotchVisibility::update);
    update();
}

void NotchVisibility::noteOpenedOnRequest()
{
    m_openedOnRequest = true;
    update();
}

void NotchVisibility::update()
{
    // If any of the three objects is gone, every flag keeps its last value.
    if (!m_model || !m_preferences || !m_placement)
        return;
    const bool hidden = m_preferences->boolean(PreferenceKeys::Hidden).value_or(false);
    // Missing or non-boolean values fall back to defaults: hidden reads false and hideInFullScreen
    // reads true, so by default the bar gives way to full screen.
    const bool hideInFullScreen = m_preferences->boolean(PreferenceKeys::HideInFullScreen).value_or(true);
    const bool above = !hideInFullScreen || m_openedOnRequest;
    // Gives way only when a watch exists, the placement has a screen, and the watch names a
    // non-empty screen equal to that screen's name.
    const bool givesWay = hideInFullScreen && m_fullScreen
                          && m_placement->screen() && !m_fullScreen->fullScreenScreen().isEmpty()
                          && m_fullScreen->fullScreenScreen() == m_placement->screen()->name;
    // The open card (and the panel while it shrinks) stays, whatever opened it.
    const bool shown = (!hidden && !givesWay) || m_model->panelExpanded();
    m_givesWay = givesWay;
    if (hidden != m_hidden) {
        m_hidden = hidden;
        Q_EMIT hiddenChanged(hidden);
    }
    // The layer first: a window about to be shown is then made where it belongs.
    if (above != m_above) {
        m_above = above;
        Q_EMIT aboveFullScreenChanged(above);
    }
    if (shown != m_barShown) {
        m_barShown = shown;
        Q_EMIT barShownChanged(shown);
    }
}

} // namespace Tavelin
