#pragma once

#include "platform/Screens.h"

#include <QRect>

class QScreen;

namespace Tavelin {

// Qt's screens in screen coordinates (origin at the bottom left of the primary screen, y up).
// All conversion between Qt's desktop coordinates and screen coordinates happens here.
class LinuxScreens final : public Screens
{
    Q_OBJECT
public:
    explicit LinuxScreens(QObject *parent = nullptr);

    QList<ScreenDescription> screens() const override { return m_screens; }
    std::optional<ScreenDescription> mainScreen() const override;
    static constexpr double DefaultStatusBarThickness = 32;

    double statusBarThickness() const override { return m_statusBarThickness; }
    // The reserved strip, else the tallest panel docked along the top edge, else the default.
    double menuBarStripHeight() const override;

    // Screen coordinates to Qt desktop coordinates, and back.
    QRect toDesktop(const QRectF &frame) const;
    QRectF fromDesktop(const QRectF &rect) const;

private:
    void reload();
    void watch(QScreen *screen);

    QList<ScreenDescription> m_screens;
    int m_mainIndex = -1;
    double m_primaryHeight = 0;
    double m_statusBarThickness = 32;
};

} // namespace Tavelin
