#include "FakePlatform.h"

namespace Tavelin::Testing {

FakePlatform::FakePlatform()
{
    reloadPreferences();
}

void FakePlatform::reloadPreferences()
{
    preferences = std::make_unique<Preferences>(preferencesPath());
}

PlatformContext FakePlatform::context()
{
    PlatformContext context;
    context.clock = &clock;
    context.preferences = preferences.get();
    context.sound = &sound;
    context.appearance = &appearance;
    context.urlOpener = &urlOpener;
    context.resourceDirectory = resourceDirectory;
    context.loginItem = &loginItem;
    return context;
}

} // namespace Tavelin::Testing
