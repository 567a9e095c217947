/*
 * Runs the real app as a child process with a private temporary home and reads the report lines it
 * writes to standard error. readReports only runs while the event loop does, so every wait goes
 * through pause(), which keeps the frame, opening, page and busy lists growing. A stretch of time
 * is measured by taking mark(), which records the list lengths and the CPU ticks of the process
 * tree, and then calling since(), which slices the lists from those lengths and turns the tick
 * difference into a share of one core. Controls are found by accessible name in the app's own
 * accessibility tree and pressed through the accessibility action, while the pointer is moved with
 * xdotool.
 */
#include "CardBench.h"

#include "AccessibleSearch.h"
#include "DesktopDriver.h"
#include "../support/ProcessStats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <unistd.h>

namespace Tavelin::Bench {

namespace {

// Its centre, (720, 16), is where openCard rests the pointer to open the card.
const QRect CollapsedBar(644, 0, 152, 32);

void xdotool(const QStringList &arguments)
{
    // execute blocks until xdotool exits, so the pointer has moved before the next step; the exit
    // code is ignored.
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// As a mouse moves it: the app sleeps until an input device reports motion.
void movePointer(const QPoint &to)
{
    xdotool(Testing::DesktopDriver::moveArguments(to.x(), to.y()));
}

// A negative reading from a child counts as zero; the app's own reading is used as is.
qint64 ticksOfTree(qint64 pid)
{
    qint64 ticks = cpuTicks(pid);
    for (qint64 child : descendants(pid))
        ticks += std::max<qint64>(0, cpuTicks(child));
    return ticks;
}

} // namespace

double Window::meanArea() const
{
    if (frames.isEmpty())
        return 0;
    double total = 0;
    for (const Frame &frame : frames)
        total += frame.area;
    return total / frames.size();
}

double Window::longestBusyMs() const
{
    return busyMs.isEmpty() ? 0 : *std::max_element(busyMs.cbegin(), busyMs.cend());
}

double Window::areaPerSecond() const
{
    // Mean area times frame count is the total area; for example, 60 frames of 1,000 px over 2 s
    // give 30,000 px per second.
    return seconds > 0 ? meanArea() * frames.size() / seconds : 0;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 20 values and 0.9, the expression gives 18.999999, which truncates to 18,
    // minus 1 gives index 17, the 18th smallest; the clamp keeps fractions at 0 or above 1 in
    // range.
    const qsizetype index = std::clamp<qsizetype>(qsizetype(fraction * values.size() + 0.999999) - 1, 0, values.size() - 1);
    return values.at(index);
}

CardBench::CardBench()
{
    m_accessibility.promptForTrust();
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { readReports(); });
}

CardBench::~CardBench()
{
    stop();
}

bool CardBench::start(const QJsonObject &preferences)
{
    // A new run starts from empty lists, so marks and `before` indices refer to this run only.
    stop();
    m_frames.clear();
    m_openings.clear();
    m_pages.clear();
    m_busy.clear();
    const QString config = m_home.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/tavelin"));
    QFile file(config + QStringLiteral("/tavelin/preferences.json"));
    // Returns false before the app is launched if the preferences cannot be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(preferences).toJson());
    file.close();

    // Parks the pointer outside the collapsed bar so the card does not open while the app starts.
    movePointer(QPoint(100, 700));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("CODEX_HOME"), m_home.filePath(QStringLiteral("codex")));
    environment.insert(QStringLiteral("TAVELIN_DEBUG_FRAMES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(TAVELIN_BUILD_DIR "/bin/tavelin"), {});
    if (!m_process.waitForStarted())
        return false;
    // Started after launch, so arrival times count from the app's start.
    m_clock.start();
    // Up once the bar has been drawn; then let start-up work settle.
    const QDeadlineTimer deadline(15000);
    while (m_frames.isEmpty() && !deadline.hasExpired())
        pause(100);
    pause(2000);
    // Fails if no frame arrived within 15 s or if accessibility is not trusted.
    return !m_frames.isEmpty() && m_accessibility.isTrusted();
}

void CardBench::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // The app gets 5 s to quit after terminate before it is killed; the final wait reaps it.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

void CardBench::readReports()
{
    // Output may arrive in pieces, so an unfinished last line waits in m_pending for its newline.
    m_pending += m_process.readAllStandardError();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // value() yields an empty array for a missing word, so a short line parses as zeros; for
        // example, "card-frame 12000 1" becomes a frame of 12,000 px, expanded.
        const QList<QByteArray> words = m_pending.left(end).split(' ');
        m_pending.remove(0, end + 1);
        const double now = m_clock.elapsed() / 1000.0;
        // Lines that begin with any other word are dropped.
        if (words.value(0) == "card-frame")
            m_frames.append(Frame{now, words.value(1).toLongLong(), words.value(2) == "1"});
        else if (words.value(0) == "card-open")
            m_openings.append(words.value(1).toDouble());
        else if (words.value(0) == "card-page")
            m_pages.append({QString::fromUtf8(words.value(1)), words.value(2).toDouble()});
        else if (words.value(0) == "card-busy")
            m_busy.append(words.value(1).toDouble());
    }
}

void CardBench::pause(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // Each call blocks for up to 20 ms waiting for events instead of spinning.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

std::optional<double> CardBench::openCard()
{
    const qsizetype before = m_openings.size();
    movePointer(CollapsedBar.center());
    const QDeadlineTimer deadline(5000);
    while (m_openings.size() == before && !deadline.hasExpired())
        pause(20);
    if (m_openings.size() == before)
        return std::nullopt;
    // Moving inside keeps the card open.
    movePointer(InsideCard);
    pause(800); // the spring settles
    return m_openings.last();
}

bool CardBench::closeCard()
{
    // A point below the card, whose bottom edge is at y = 410; the method always reports true.
    movePointer(QPoint(720, 750));
    pause(1500); // 0.4 s to close, 0.6 s more before the panel shrinks
    return true;
}

AccessibleElementPtr CardBench::control(const QString &name)
{
    // Only the application whose process id matches the bench's child is searched, so identically
    // named controls in other applications are never matched.
    for (const AccessibleApplication &application : m_accessibility.applications(0)) {
        if (application.processId == m_process.processId())
            return Testing::AccessibleSearch::find(application.element, name);
    }
    return nullptr;
}

bool CardBench::hasControl(const QString &name)
{
    return control(name) != nullptr;
}

AccessibleElementPtr CardBench::waitForControl(const QString &name)
{
    AccessibleElementPtr element;
    const QDeadlineTimer deadline(10000);
    while (!(element = control(name)) && !deadline.hasExpired())
        pause(200);
    return element;
}

bool CardBench::press(const QString &name)
{
    const AccessibleElementPtr element = waitForControl(name);
    const bool pressed = element && element->performAction(AccessibleNames::PressAction);
    // Waits whether or not the press succeeded, so the app can react.
    pause(300);
    return pressed;
}

std::optional<double> CardBench::showPage(const QString &control, const QString &page)
{
    // Only page reports that arrive after the press count, so a second visit to a page cannot
    // return the first visit's time.
    const qsizetype before = m_pages.size();
    if (!press(control))
        return std::nullopt;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        for (qsizetype index = before; index < m_pages.size(); ++index) {
            if (m_pages.at(index).first == page)
                return m_pages.at(index).second;
        }
        pause(20);
    }
    return std::nullopt;
}

CardBench::Mark CardBench::mark() const
{
    Mark start{m_frames.size(), m_busy.size(), ticksOfTree(m_process.processId()), {}};
    start.since.start();
    return start;
}

Window CardBench::since(const Mark &start) const
{
    Window result;
    // For example, 30 ticks at 100 ticks per second over 10 s is 0.3 s of CPU, which gives 3%.
    result.seconds = start.since.elapsed() / 1000.0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    result.cpuPercent = 100.0 * (ticksOfTree(m_process.processId()) - start.ticks) / ticksPerSecond / result.seconds;
    result.frames = m_frames.mid(start.frames);
    result.busyMs = m_busy.mid(start.busy);
    return result;
}

Window CardBench::measure(double seconds)
{
    const Mark start = mark();
    pause(int(seconds * 1000));
    return since(start);
}

std::optional<Window> CardBench::pressAndMeasure(const QString &name, double seconds)
{
    const AccessibleElementPtr element = waitForControl(name);
    if (!element)
        return std::nullopt;
    pause(500); // the search's own calls into the app are answered
    // The mark is taken after the search and its pause, so finding the control is not measured.
    const Mark start = mark();
    if (!element->performAction(AccessibleNames::PressAction))
        return std::nullopt;
    pause(int(seconds * 1000));
    return since(start);
}

qint64 CardBench::residentKilobytes() const
{
    // The qualified name calls the free function for the child's pid rather than this member.
    return Bench::residentKilobytes(m_process.processId());
}

} // namespace Tavelin::Bench
