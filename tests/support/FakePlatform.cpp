#include "FakePlatform.h"

#include <QIconEngine>

namespace Tavelin::Testing {

FakePlatform::FakePlatform()
{
    reloadPreferences();
}

void FakePlatform::reloadPreferences()
{
    preferences = std::make_unique<Preferences>(preferencesPath());
}

namespace {

// An icon that is only its name.
class NamedIconEngine final : public QIconEngine
{
public:
    explicit NamedIconEngine(QString name)
        : m_name(std::move(name))
    {
    }
    void paint(QPainter *, const QRect &, QIcon::Mode, QIcon::State) override {}
    QIconEngine *clone() const override { return new NamedIconEngine(m_name); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
};

} // namespace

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
    // Icons named after their symbol, so tests read which symbol an item shows.
    context.statusIcon = [](const QString &symbol) { return QIcon(new NamedIconEngine(symbol)); };
    return context;
}

} // namespace Tavelin::Testing
