#pragma once

#include "platform/LoginItem.h"

namespace Tavelin {

// Start at login through the XDG autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/org.tavelin.app.desktop, whose Exec names the executable given.
// An entry that the desktop's own settings switched off (Hidden=true, or
// X-GNOME-Autostart-enabled=false) reads as off.
class XdgAutostartEntry final : public LoginItem
{
public:
    explicit XdgAutostartEntry(const QString &executable);

    static QString defaultPath();
    // The Exec value that runs `executable`, quoted and escaped as desktop entries require.
    static QString execValue(const QString &executable);

    QString path() const { return m_path; }
    bool isEnabled() const override;
    QString setEnabled(bool enabled) override;

private:
    QByteArray contents() const;
    QString write();
    QString remove();

    QString m_executable;
    QString m_path;
};

} // namespace Tavelin
