#include "ui/kit/DisplayText.h"

namespace Tavelin::DisplayText {

namespace {

bool forcesDirection(char16_t c)
{
    // LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString neutralised(const QString &name)
{
    QString shown = name;
    for (QChar &c : shown) {
        if (forcesDirection(c.unicode()))
            c = QChar(ControlMark);
    }
    return shown;
}

} // namespace Tavelin::DisplayText
