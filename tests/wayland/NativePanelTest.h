#pragma once

#include "AppInstance.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace Tavelin::Testing {

// A native window filling the workspace below the bar, recording the clicks that reach it.
class Underlay : public QWidget
{
public:
    Underlay();
    QList<QPoint> clicks;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The seat's pointer and a top panel, through tavelin-wl-driver: each command returns once the
// compositor has handled it.
class WaylandDriver
{
public:
    bool start(QSize output);
    ~WaylandDriver();
    bool send(const QByteArray &command);
    bool moveTo(QPoint point) { return send("move " + QByteArray::number(point.x()) + ' ' + QByteArray::number(point.y())); }
    bool click() { return send("click"); }

private:
    QProcess m_process;
};

// The app as a native Wayland client on a headless compositor, under a top panel that reserves
// space, used as a person would: the pointer comes from a native window, rests on the bar,
// leaves, clicks beside it; the Options menu; tavelinctl opens and closes the card. Each
// compositor's test says how to reach its session.
class NativePanelTest : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize OutputSize{1440, 900};

protected:
    // Whether the test runs inside the compositor's session.
    virtual bool inSession() const = 0;
    // The desktop before the app starts: a top panel where the compositor has none of its own.
    virtual bool prepareDesktop(WaylandDriver &driver) = 0;
    virtual std::optional<QImage> screenshot() const = 0;
    // The top of the area windows may use: below the top panel.
    virtual std::optional<int> workspaceTop() const = 0;

    bool expanded() const;
    bool waitForCard(bool drawn);
    // tavelinctl's command opens the card, drawn, and `close` closes it, drawn no more.
    bool cardComesAndGoesOnRequest(const QString &command);
    std::optional<QRect> waitForBar(const std::function<bool(QRect)> &accept);

    std::optional<AppInstance> m_app;
    WaylandDriver m_driver;
    Underlay m_underlay;
    QRect m_bar;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void barSitsAtTopCentreUnderTheTopPanel();
    void restingOnTheBarOpensTheCardAndLeavingClosesIt();
    void clicksBesideTheBarReachTheWindowBelow();
    void clicksInTheOpenCardsMarginReachTheWindowBelow();
    void controlOpensAndClosesTheCard();
    void optionsMenuOpensFromTheCardAndItsChoiceApplies();
    void withoutAPortalTheStatusSaysHowToBindTheShortcut();

private:
    bool clickReachesUnderlay(QPoint point);
};

// The bar on screen: the black run through the output's centre column, and its row there.
std::optional<QRect> barOnScreen(const QImage &image);

} // namespace Tavelin::Testing
