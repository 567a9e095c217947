#pragma once

#include <QList>
#include <QObject>

namespace Tavelin {

// Listens to what the desktop's default output plays and hands over band levels (0…1, low
// frequencies first), analysed where the sound is captured. Nothing is kept or sent elsewhere.
class SpectrumCapture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins listening. bandsCaptured() follows while sound arrives; failed() when the audio
    // server cannot be reached, refuses the stream or goes away, after which the capture is
    // stopped. Starting an active capture does nothing.
    virtual void start() = 0;
    // Stops listening and lets go of the audio server at once.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void bandsCaptured(const QList<float> &levels);
    void failed();
};

} // namespace Tavelin
