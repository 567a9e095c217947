#pragma once

#include <QString>

// Where a running Tavelin answers on the session bus (described in org.tavelin.Tavelin1.xml).
namespace Tavelin::ControlBus {

inline const QString ServiceName = QStringLiteral("org.tavelin.Tavelin");
inline const QString ObjectPath = QStringLiteral("/org/tavelin/Tavelin");
inline const QString InterfaceName = QStringLiteral("org.tavelin.Tavelin1");

} // namespace Tavelin::ControlBus
