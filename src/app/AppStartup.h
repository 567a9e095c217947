#pragma once

#include <functional>
#include <memory>

namespace Tavelin {

class AppDelegate;
class LinuxPlatform;

// The start of every Tavelin process that runs the real app: the environment it needs, the
// application object and its identity, the quit-on-signal handling and the event loop.
namespace AppStartup {

// Runs the app until it quits. makeDelegate builds the delegate (a benchmark gives it its own
// artwork lookup); afterLaunch runs once the app has launched.
int run(int argc, char *argv[], const std::function<std::unique_ptr<AppDelegate>(LinuxPlatform &)> &makeDelegate,
        const std::function<void(AppDelegate &)> &afterLaunch = {});

} // namespace AppStartup

} // namespace Tavelin
