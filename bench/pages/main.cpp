// The projects page with 1,000 projects and the shelf page with 1,000 files, in a card as the
// app builds it: how long showing the page takes (building it the first time, and showing it
// again), how long one scroll step takes, and one frame of a pinned row gliding to the top;
// each against 8 ms, half of one 60 Hz frame. Also: dropping 10,000 files on the notch. Exits 1
// when a figure misses its goal.
//
// Every figure covers the work and the repaint it causes, as the event loop does it (the
// dirty part of the card, with the glass beneath it). Motion is reduced, so a page appears
// without its fade. Two clocks: wall time, and this thread's CPU time. On a busy machine wall time mostly measures the wait for a
// core, so the goal is checked against CPU time; the load average is printed alongside.
//
// Run it in the test session (scripts/session.sh) to draw through X11; without a display it
// draws offscreen.

#include "../support/ProcessStats.h"
#include "FakePlatform.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "notch/NotchGeometry.h"
#include "ui/CardContent.h"
#include "ui/NotchView.h"
#include "ui/PageArea.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/LazyList.h"
#include "ui/kit/Spring.h"
#include "ui/pages/ProjectRow.h"
#include "ui/pages/ProjectsPage.h"
#include "ui/pages/ShelfPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

using namespace Tavelin;
using Tavelin::Bench::cpuMilliseconds;
using Tavelin::Bench::loadAverage;
using Tavelin::Testing::FakePlatform;

namespace {

// No stretch of the main thread may hold a frame back: half of a 60 Hz frame.
constexpr double FrameGoalMs = 8;
// Whether every figure so far met its goal.
bool everyGoalMet = true;
constexpr int Entries = 1000;
constexpr int ShowRuns = 15;
constexpr int ScrollSteps = 200;

struct Sample
{
    double wall;
    double cpu;
};

Sample timed(const std::function<void()> &work)
{
    QElapsedTimer wall;
    const double cpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    wall.start();
    work();
    return {double(wall.nsecsElapsed()) / 1e6, cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpu};
}

QString report(QList<Sample> samples)
{
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    QList<double> walls, cpus;
    for (const Sample &sample : samples) {
        walls.append(sample.wall);
        cpus.append(sample.cpu);
    }
    const double worstCpu = *std::max_element(cpus.cbegin(), cpus.cend());
    everyGoalMet = everyGoalMet && worstCpu <= FrameGoalMs;
    return QStringLiteral("cpu median %1 ms, worst %2 ms (goal at most %3 ms: %4); wall median %5 ms, worst %6 ms")
        .arg(median(cpus), 0, 'f', 2)
        .arg(worstCpu, 0, 'f', 2)
        .arg(FrameGoalMs)
        .arg(worstCpu <= FrameGoalMs ? QStringLiteral("met") : QStringLiteral("missed"))
        .arg(median(walls), 0, 'f', 2)
        .arg(*std::max_element(walls.cbegin(), walls.cend()), 0, 'f', 2);
}

QList<CodexProject> manyProjects()
{
    QList<CodexProject> projects;
    for (int index = 0; index < Entries; ++index) {
        const QString number = QString::number(index);
        projects.append({QStringLiteral("project-") + number, QStringLiteral("Project ") + number,
                         QStringLiteral("/home/me/src/project-") + number, QStringLiteral("thread-") + number,
                         QStringLiteral("Conversation about module ") + number});
    }
    return projects;
}

QList<QUrl> manyFiles(int count)
{
    static const QStringList kinds = {QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("txt"),
                                      QStringLiteral("ogg"), QStringLiteral("tar.gz"), QStringLiteral("cpp")};
    QList<QUrl> files;
    for (int index = 0; index < count; ++index)
        files.append(QUrl::fromLocalFile(
            QStringLiteral("/home/me/Documents/file %1.%2").arg(index).arg(kinds.at(index % kinds.size()))));
    return files;
}

// A model and an open card on the Focus page, as the app has them.
struct Card
{
    Card()
    {
        platform.appearance.motionReduced = true;
        model = std::make_unique<Model>(platform.context());
        model->codex()->preview(manyProjects(), std::nullopt);
        model->add(manyFiles(Entries));
        model->setManualSelection(true);
        model->setSelected(Pages::Focus);
        model->setExpanded(true);
        view = std::make_unique<NotchView>(model.get(), &platform.appearance, platform.clock);
        view->resize(NotchGeometry::ExpandedPanelSize.toSize());
        view->show();
        settle();
    }

    // Lays out and paints what changed, as the next turn of the event loop would.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QWidget *page(const QString &id) const { return view->content()->pageArea()->page(id); }

    FakePlatform platform;
    std::unique_ptr<Model> model;
    std::unique_ptr<NotchView> view;
};

void measureShow(QTextStream &out, const QString &page, const QString &label)
{
    QList<Sample> first, again;
    for (int run = 0; run < ShowRuns; ++run) {
        Card card;
        first.append(timed([&] {
            card.model->setSelected(page);
            card.settle();
        }));
        card.model->setSelected(Pages::Focus);
        card.settle();
        again.append(timed([&] {
            card.model->setSelected(page);
            card.settle();
        }));
    }
    out << label << ", showing it the first time: " << report(first) << "; the first run in the process "
        << QString::number(first.first().cpu, 'f', 2) << " ms (icon theme and fonts loaded)\n";
    out << label << ", showing it again: " << report(again) << '\n' << Qt::flush;
}

void measureScroll(QTextStream &out, const QString &page, const QString &label)
{
    Card card;
    card.model->setSelected(page);
    card.settle();
    auto *list = card.page(page)->findChild<LazyList *>();
    auto *area = qobject_cast<CardScrollArea *>(list->parentWidget()->parentWidget());
    QScrollBar *bar = area->activeScrollBar();
    const int step = int(list->orientation() == Qt::Vertical ? ProjectRow::Height + ProjectsPage::RowSpacing
                                                             : list->itemRect(1).x());
    QList<Sample> samples;
    for (int index = 0; index < ScrollSteps; ++index) {
        samples.append(timed([&] {
            bar->setValue(bar->value() + step);
            card.settle();
        }));
    }
    out << label << ", one scroll step (" << step << " points), " << ScrollSteps << " steps: " << report(samples)
        << "; widgets built " << list->builtItems() << '\n'
        << Qt::flush;
}

// One frame of the spring move after pinning the last project: every row may be on its way.
void measurePinMove(QTextStream &out)
{
    Card card;
    card.platform.appearance.motionReduced = false;
    Q_EMIT card.platform.appearance.changed();
    card.model->setSelected(Pages::Projects);
    card.settle();
    auto *page = static_cast<ProjectsPage *>(card.page(Pages::Projects));
    QList<Sample> frames;
    frames.append(timed([&] {
        card.model->codex()->toggle(card.model->codex()->projects().at(3));
        card.settle();
    }));
    // The move's frames one by one, on the card's clock: each is the spring's tick and the
    // repaint it causes.
    for (double moved = 0; moved < 0.6; moved += SpringAnimation::FrameInterval) {
        frames.append(timed([&] {
            card.platform.clock.advance(SpringAnimation::FrameInterval);
            card.settle();
        }));
    }
    out << "projects page, pinning a project of " << page->list()->count()
        << " (spring move), per frame: "
        << report(frames) << '\n'
        << Qt::flush;
}

void measureDrop(QTextStream &out)
{
    Card card;
    card.model->setSelected(Pages::Shelf);
    card.settle();
    const QList<QUrl> files = manyFiles(10 * Entries);
    const Sample drop = timed([&] {
        card.model->dropFiles(files);
        card.settle();
    });
    out << "shelf page, dropping 10,000 files on a shelf of " << Entries << ": " << report({drop}) << '\n'
        << Qt::flush;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "platform " << QGuiApplication::platformName() << ", load average " << loadAverage() << '\n';
    measureShow(out, Pages::Projects, QStringLiteral("projects page with 1,000 projects"));
    measureShow(out, Pages::Shelf, QStringLiteral("shelf page with 1,000 files"));
    measureScroll(out, Pages::Projects, QStringLiteral("projects page"));
    measureScroll(out, Pages::Shelf, QStringLiteral("shelf page"));
    measurePinMove(out);
    measureDrop(out);
    out << "load average at the end " << loadAverage() << '\n';
    out << (everyGoalMet ? "pages: every goal met\n" : "pages: a goal is not met\n");
    return everyGoalMet ? 0 : 1;
}
