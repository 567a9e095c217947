#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

namespace Tavelin {

// One display in screen coordinates: origin at the bottom left of the primary screen, y up.
struct ScreenDescription
{
    QRectF frame;
    double topInset = 0;                     // safe-area inset of a camera housing, 0 without one
    std::optional<QRectF> auxiliaryTopLeft;  // usable menu-bar areas beside a housing
    std::optional<QRectF> auxiliaryTopRight;
    double reservedTop = 0;                  // height a top panel keeps windows out of, 0 without one
    QString name = {};                       // the connector, such as "HDMI-1"
    QString model = {};                      // maker and model, for people to tell screens apart
    double devicePixelRatio = 1;

    bool operator==(const ScreenDescription &) const = default;
};

// The displays and the top panel's thickness.
class Screens : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ScreenDescription> screens() const = 0;
    virtual std::optional<ScreenDescription> mainScreen() const = 0;
    virtual double statusBarThickness() const = 0;
    // The height of the strip at the top of the primary screen where panels show their
    // controls: the top panel's real height where the desktop tells it.
    virtual double menuBarStripHeight() const { return statusBarThickness(); }

    // The screen the panel lives on: the first whose frame starts at (0, 0), else the main one.
    std::optional<ScreenDescription> primaryScreen() const;

Q_SIGNALS:
    void screensChanged();
};

} // namespace Tavelin
