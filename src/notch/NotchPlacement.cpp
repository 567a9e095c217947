#include "notch/NotchPlacement.h"

#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "overflow/MenuOverflow.h"
#include "platform/Preferences.h"

namespace Tavelin {

NotchPlacement::NotchPlacement(Model *model, Screens *screens, Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_screens(screens)
    , m_preferences(preferences)
{
    connect(model, &Model::panelExpandedChanged, this, &NotchPlacement::update);
    connect(screens, &Screens::screensChanged, this, &NotchPlacement::update);
    connect(preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::CameraWidth)
            update();
    });
    update();
}

void NotchPlacement::setExpandedPanelSize(QSizeF size)
{
    if (m_expandedPanelSize == size)
        return;
    m_expandedPanelSize = size;
    update();
}

void NotchPlacement::update()
{
    Model *model = m_model.data();
    if (!model || !m_screens || !m_preferences)
        return;
    std::optional<ScreenDescription> screen = m_screens->primaryScreen();
    if (!screen)
        return; // the panel stays where it was until a screen comes back
    const bool expanded = model->panelExpanded();
    const double thickness = m_screens->statusBarThickness();
    const double cameraWidth = m_preferences->number(PreferenceKeys::CameraWidth).value_or(0);
    *screen = NotchGeometry::withCameraHousing(*screen, cameraWidth, thickness);

    model->setNativeCameraWidth(NotchGeometry::cameraGap(*screen));
    model->setCompactHeight(NotchGeometry::barHeight(*screen, thickness));

    MenuOverflow *overflow = model->overflow();
    overflow->setExpanded(expanded);
    overflow->setLeftEdge(NotchGeometry::cardLeftEdge(screen->frame));
    if (!expanded)
        overflow->setForcedHidden(false);
    overflow->updateHidden();

    const QRectF area = NotchGeometry::placementArea(*screen, model->nativeCameraWidth());
    const QRectF frame = NotchGeometry::panelFrame(area, expanded, model->compactWidth(), model->compactHeight(),
                                                   m_expandedPanelSize);
    const bool overPanels = model->nativeCameraWidth() > 0;
    m_screen = screen;
    if (frame == m_frame && overPanels == m_overPanels)
        return;
    m_frame = frame;
    m_overPanels = overPanels;
    Q_EMIT frameChanged();
}

} // namespace Tavelin
