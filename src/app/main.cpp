/*
 * Hands AppStartup::run a factory that builds the AppDelegate from the platform.
 */
#include "app/AppDelegate.h"
#include "app/AppStartup.h"

int main(int argc, char *argv[])
{
    return Tavelin::AppStartup::run(argc, argv, [](Tavelin::LinuxPlatform &platform) {
        return std::make_unique<Tavelin::AppDelegate>(platform);
    });
}
