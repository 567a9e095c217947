#pragma once

#include "FakeClock.h"
#include "platform/Appearance.h"
#include "platform/InteractionMonitor.h"
#include "platform/LoginItem.h"
#include "platform/PanelSurface.h"
#include "platform/PlatformContext.h"
#include "platform/Preferences.h"
#include "platform/Screens.h"
#include "platform/SystemSound.h"
#include "platform/UrlOpener.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace Tavelin::Testing {

class FakeSound final : public SystemSound
{
public:
    void play(const QString &name) override { played.append(name); }
    QStringList played;
};

class FakeAppearance final : public Appearance
{
public:
    bool reduceMotion() const override { return motionReduced; }
    bool reduceTransparency() const override { return transparencyReduced; }
    ColorScheme colorScheme() const override { return scheme; }

    bool motionReduced = false;
    bool transparencyReduced = false;
    ColorScheme scheme = ColorScheme::Light;
};

class FakeUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return accepts;
    }
    QList<QUrl> opened;
    bool accepts = true;
};

class FakeScreens final : public Screens
{
public:
    QList<ScreenDescription> screens() const override { return list; }
    std::optional<ScreenDescription> mainScreen() const override
    {
        if (list.isEmpty())
            return std::nullopt;
        return list.value(mainIndex, list.first());
    }
    double statusBarThickness() const override { return thickness; }

    QList<ScreenDescription> list = {ScreenDescription{QRectF(0, 0, 1440, 900), 0, std::nullopt, std::nullopt}};
    int mainIndex = 0;
    double thickness = 32;
};

// A panel whose pointer comes and goes when the test says so. Like a real window, it loses the
// pointer while it ignores clicks and finds it again once it takes them, if it is still there.
class FakePanelSurface final : public PanelSurface
{
public:
    void setInputRegion(const QRegion &region) override { inputRegion = region; }
    void setIgnoresMouseEvents(bool ignores) override
    {
        ignoring = ignores;
        ++writes;
        report();
    }
    bool ignoresMouseEvents() const override { return ignoring; }
    bool inputRegionHonoured() const override { return honoured; }

    void enter()
    {
        pointerHere = true;
        report();
    }
    void leave()
    {
        pointerHere = false;
        report();
    }

    QRegion inputRegion;
    bool ignoring = false;
    bool honoured = true;
    bool pointerHere = false;
    int writes = 0;

private:
    void report() { setPointerOnRegion(pointerHere && !ignoring); }
};

class FakeInteractionMonitor final : public InteractionMonitor
{
public:
    bool modalWindowActive() const override { return modal; }
    bool modal = false;
};

class FakeLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    QString setEnabled(bool on) override
    {
        if (!failure.isEmpty())
            return failure;
        enabled = on;
        return {};
    }
    bool enabled = false;
    QString failure;
};

// A complete set of fakes with preferences in a temporary folder.
class FakePlatform
{
public:
    FakePlatform();

    QString preferencesPath() const { return directory.filePath(QStringLiteral("preferences.json")); }
    // Replaces the preferences with a fresh instance reading what is on disk, as at start-up.
    void reloadPreferences();
    PlatformContext context();

    QTemporaryDir directory;
    FakeClock clock;
    FakeSound sound;
    FakeAppearance appearance;
    FakeUrlOpener urlOpener;
    FakeLoginItem loginItem;
    std::unique_ptr<Preferences> preferences;
    // Where the media service looks for the adapter; empty means the app's default.
    QString resourceDirectory;
};

} // namespace Tavelin::Testing
