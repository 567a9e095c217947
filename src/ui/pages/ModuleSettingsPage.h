#pragma once

#include "ui/pages/CardContext.h"

#include <QHash>
#include <QWidget>

namespace Tavelin {

class MiniSwitch;
struct ModuleDefinition;

// Every module of the catalog with a switch that turns it on or off, and the switch for
// following background activity.
class ModuleSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleSettingsPage(const CardContext &context, QWidget *parent = nullptr);

    MiniSwitch *moduleSwitch(const QString &id) const { return m_switches.value(id); }
    MiniSwitch *followSwitch() const { return m_follow; }

private:
    QWidget *buildHeader();
    QWidget *buildRow(const ModuleDefinition &module);
    void refresh();

    CardContext m_context;
    QHash<QString, MiniSwitch *> m_switches;
    MiniSwitch *m_follow = nullptr;
};

} // namespace Tavelin
