#pragma once

#include <QIcon>

namespace Tavelin {

// The app's own icon (org.tavelin.app): the SVG installed beside the executable
// (../share/icons/hicolor/scalable/apps), else the icon theme's.
QIcon appIcon();

} // namespace Tavelin
