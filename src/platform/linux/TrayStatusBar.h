/*
 * Declares the tray-icon status item and the status bar that creates it. The item wraps a
 * QSystemTrayIcon, builds its context menu from StatusMenuEntry lists and maps the icon's desktop
 * geometry through LinuxScreens.
 */
#pragma once

#include "platform/StatusItem.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

namespace Tavelin {

class LinuxScreens;

// A status item as a tray icon: a StatusNotifierItem where the desktop hosts them, an XEmbed
// icon elsewhere. Trays cannot resize one icon, so the length is only recorded.
class TrayStatusItem final : public StatusItem
{
    Q_OBJECT
public:
    TrayStatusItem(double length, LinuxScreens *screens);
    ~TrayStatusItem() override;

    void setIcon(const QIcon &icon, const QString &accessibilityDescription) override;
    void setToolTip(const QString &toolTip) override;
    void setMenu(const QList<StatusMenuEntry> &entries) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return m_visible; }
    void setAutosaveName(const QString &name) override { m_autosaveName = name; }
    QString autosaveName() const override { return m_autosaveName; }
    void setLength(double length) override { m_length = length; }
    double length() const override { return m_length; }
    bool canResize() const override { return false; }
    std::optional<QRectF> buttonFrame() const override;

    QSystemTrayIcon *trayIcon() { return &m_icon; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon m_icon;
    // Guarded pointer: a replaced menu is only scheduled for deletion, and this turns null once it
    // is gone.
    QPointer<QMenu> m_menu;
    // Kept so the icon can be set again on each application palette change, which redraws an icon
    // that depends on the palette.
    QIcon m_image;
    // May be null, in which case buttonFrame has no answer.
    LinuxScreens *m_screens;
    QString m_autosaveName;
    double m_length;
    // The visibility asked for; it reaches the tray icon only once the icon is non-null.
    bool m_visible = true;
};

class TrayStatusBar final : public StatusBar
{
public:
    explicit TrayStatusBar(LinuxScreens *screens);
    std::unique_ptr<StatusItem> createItem(double length) override;

private:
    LinuxScreens *m_screens;
};

} // namespace Tavelin
