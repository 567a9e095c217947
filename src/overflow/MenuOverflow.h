#pragma once

#include "overflow/OverflowItem.h"
#include "platform/PlatformContext.h"

#include <QList>
#include <QObject>

#include <optional>

namespace Tavelin {

// The menu bar overflow: discovers other applications' menu bar controls, hides a group
// of them behind a divider while the card covers them, and presses them on request.
class MenuOverflow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)

public:
    explicit MenuOverflow(const PlatformContext &platform, QObject *parent = nullptr);

    QList<OverflowItem> items() const { return m_items; }
    bool enabled() const { return m_enabled; }
    bool hidden() const { return m_hidden; }
    bool trusted() const { return m_trusted; }
    bool isScanning() const { return m_isScanning; }
    std::optional<QString> error() const { return m_error; }

    // Written by the panel placement and the tray page.
    bool expanded = false;
    bool forcedHidden = false;
    double leftEdge = 0;
    bool viewVisible = false;

    void prepare();
    void shutdown();
    void refresh();
    void updateHidden();
    void setEnabled(bool enabled);

Q_SIGNALS:
    void itemsChanged();
    void enabledChanged();
    void hiddenChanged();
    void trustedChanged();
    void isScanningChanged();
    void errorChanged();

private:
    PlatformContext m_platform;
    QList<OverflowItem> m_items;
    bool m_enabled = false;
    bool m_hidden = false;
    bool m_trusted = false;
    bool m_isScanning = false;
    std::optional<QString> m_error;
};

} // namespace Tavelin
