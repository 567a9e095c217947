#pragma once

#include <QString>

namespace Tavelin::AtspiRoles {

// The roles of the AT-SPI 2 protocol by their number on the bus (GetRole), as far as the
// discovery tells them apart.
enum Role : int {
    Invalid = 0,
    CheckMenuItem = 8,
    Filler = 20,
    Frame = 23,
    GlassPane = 24,
    InternalFrame = 28,
    Label = 29,
    LayeredPane = 30,
    Menu = 33,
    MenuBar = 34,
    MenuItem = 35,
    Panel = 39,
    PushButton = 43,
    RootPane = 46,
    ScrollPane = 49,
    SplitPane = 53,
    StatusBar = 54,
    ToggleButton = 62,
    ToolBar = 63,
    Viewport = 68,
    Window = 69,
    Application = 75,
    Embedded = 78,
    Section = 85,
    RedundantObject = 86,
    Grouping = 99,
};

// The relation "labelled by" (GetRelationSet).
constexpr uint LabelledByRelation = 2;

// The role's name in the protocol's own words ("push button", "check menu item"); empty for
// a number the protocol does not define.
QString name(int role);

} // namespace Tavelin::AtspiRoles
