#pragma once

#include "overflow/OverflowItem.h"
#include "ui/pages/CardContext.h"

#include <QList>

#include <functional>
#include <optional>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;

namespace Tavelin {

class BorderedButton;
class CardScrollArea;
class MenuOverflow;
class MiniSwitch;
class OverflowItemButton;
class OverflowItemIcons;
class RoundedTile;
class Spinner;
class SpringAnimation;
class TextLabel;

// The Bar page: whether accessibility is on, the Auto switch, the overflow's status, the
// other applications' panel controls as a strip of buttons (or what to do to get them), and
// the commands that refresh the list and show or hide the group.
class MenuBarTrayPage : public QWidget
{
    Q_OBJECT
public:
    explicit MenuBarTrayPage(const CardContext &context, QWidget *parent = nullptr);
    ~MenuBarTrayPage() override;

    static constexpr double SettleResponse = 0.5;
    static constexpr double SettleDamping = 0.825;

    // What the texts say where the tray can or cannot widen an item.
    static QString explanation(bool canHide);
    static inline const QString AutoUnavailable = QStringLiteral("Hiding panel icons is not available on this desktop");

    // Whether the desktop lets the divider push icons away: the one switch for Auto.
    bool canHide() const;
    QList<OverflowItemButton *> itemButtons() const;
    CardScrollArea *strip() const { return m_strip; }
    OverflowItemIcons *icons() const { return m_icons; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildStatusRow();
    QWidget *buildTrustedPanel();
    QWidget *buildEmptyState();
    QWidget *buildPermissionPanel();
    QWidget *buildCommandRow();

    void refresh();
    void act(const std::function<void()> &action);
    void refreshItems();
    void shiftStrip(double settle);
    void applyIcons(qint64 processId);
    void animateSettle();
    void press(int index);
    int iconPixelSize() const;

    CardContext m_context;
    MenuOverflow *m_overflow;
    OverflowItemIcons *m_icons;
    SpringAnimation *m_settle;
    bool m_onScreen = false;

    MiniSwitch *m_auto = nullptr;
    Spinner *m_spinner = nullptr;
    RoundedTile *m_dot = nullptr;
    TextLabel *m_status = nullptr;
    QWidget *m_trustedPanel = nullptr;
    TextLabel *m_explanation = nullptr;
    CardScrollArea *m_strip = nullptr;
    QHBoxLayout *m_stripRow = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_permissionPanel = nullptr;
    TextLabel *m_error = nullptr;
    BorderedButton *m_refresh = nullptr;
    BorderedButton *m_group = nullptr;
    BorderedButton *m_turnOff = nullptr;
    QBoxLayout *m_column = nullptr;

    // An error that came while the card was closed (a control that refused to be pressed):
    // the scan that starts when the page appears clears the service's error, but the page
    // keeps showing it until the user acts.
    std::optional<QString> m_lateError;
    QList<OverflowItem> m_items;
    QList<OverflowItemButton *> m_buttons;
};

} // namespace Tavelin
