#pragma once

#include "platform/SpectrumCapture.h"

namespace Tavelin::Testing {

// A capture that plays what the test tells it.
class FakeSpectrumCapture final : public SpectrumCapture
{
public:
    void start() override
    {
        ++starts;
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    // Every band at `level`.
    void sound(float level) { Q_EMIT bandsCaptured(QList<float>(40, level)); }
    void sound(const QList<float> &levels) { Q_EMIT bandsCaptured(levels); }
    void breakDown()
    {
        active = false;
        Q_EMIT failed();
    }

    bool active = false;
    int starts = 0;
};

} // namespace Tavelin::Testing
