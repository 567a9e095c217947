#pragma once

#include <QCoreApplication>

namespace Tavelin::Fuzz {

// Some readers load Qt plugins (image formats) or need an application object; one lives for
// the whole run.
inline void ensureApplication(int *argc, char ***argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(*argc, *argv);
}

} // namespace Tavelin::Fuzz
