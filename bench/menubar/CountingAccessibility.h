#pragma once

#include "platform/Accessibility.h"

#include <memory>

namespace Tavelin::Bench {

// Passes everything through to the desktop's accessibility layer and counts what a
// discovery pass asks of the applications' trees: the elements it reads (each once,
// however often it is asked about them) and the questions it puts to them.
class CountingAccessibility final : public Accessibility
{
public:
    explicit CountingAccessibility(Accessibility &desktop);
    ~CountingAccessibility() override;

    bool isTrusted() const override { return m_desktop.isTrusted(); }
    void promptForTrust() override { m_desktop.promptForTrust(); }
    bool openSettings(const QUrl &url) override { return m_desktop.openSettings(url); }
    QList<AccessibleApplication> applications(qint64 excludedProcessId) override;
    AccessibleTray trayItems() override { return m_desktop.trayItems(); }

    // Since the last reset.
    qsizetype nodesRead() const;
    qsizetype queries() const;
    void reset();

    struct Tally;

private:
    Accessibility &m_desktop;
    std::shared_ptr<Tally> m_tally;
};

} // namespace Tavelin::Bench
