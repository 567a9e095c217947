// The real app with its artwork lookup pointed at the soak's loopback catalog server (its
// port and test authority come from the environment), and the focus timer cycling: started
// once every 20 s, reset every 5 minutes. Everything else is the app as shipped.
#include "app/AppDelegate.h"
#include "app/AppStartup.h"
#include "artwork/ArtworkHTTP.h"
#include "artwork/ArtworkRepository.h"
#include "core/Model.h"
#include "media/RepositoryArtworkLookup.h"
#include "platform/Clock.h"

#include <QSslCertificate>
#include <QTimer>

using namespace Tavelin;

namespace {

std::shared_ptr<ArtworkLookup> loopbackLookup()
{
    ArtworkHosts hosts;
    const QString loopback = QStringLiteral("localhost");
    hosts.iTunes = hosts.appleMusic = hosts.musicBrainz = hosts.coverArtArchive = hosts.internetArchive = loopback;
    hosts.port = qEnvironmentVariableIntValue("TAVELIN_SOAK_PORT");
    ArtworkHTTP::Options options;
    options.hosts = hosts;
    options.extraCertificates = QSslCertificate::fromPath(qEnvironmentVariable("TAVELIN_SOAK_CA"));
    Clock &clock = SystemClock::instance();
    auto repository = std::make_shared<ArtworkRepository>(ArtworkRepository::defaultDirectory(),
                                                          std::make_shared<ArtworkHTTP>(clock, options), clock);
    repository->setHosts(hosts);
    return std::make_shared<RepositoryArtworkLookup>(std::move(repository));
}

void cycleFocusTimer(AppDelegate &delegate)
{
    Model *model = delegate.model();
    auto *toggle = new QTimer(model);
    QObject::connect(toggle, &QTimer::timeout, model, [model] { model->toggleTimer(); });
    toggle->start(20'000);
    auto *reset = new QTimer(model);
    QObject::connect(reset, &QTimer::timeout, model, [model] { model->resetTimer(); });
    reset->start(300'000);
}

} // namespace

int main(int argc, char *argv[])
{
    return AppStartup::run(
        argc, argv,
        [](LinuxPlatform &platform) { return std::make_unique<AppDelegate>(platform, loopbackLookup()); },
        cycleFocusTimer);
}
