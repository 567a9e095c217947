#pragma once

#include "ui/kit/CardStyle.h"

#include <QObject>

class QWidget;

namespace Tavelin {

class Clock;
class FileManager;
class UrlOpener;

// What the card's controls read from the card they sit in: its style, whether motion is
// reduced, the clock its motion runs on, how to open a URL and how to reveal a file. Attached to the card's root widget
// and found by walking up from any control; a control outside a card sees the defaults.
class CardEnvironment : public QObject
{
    Q_OBJECT
public:
    explicit CardEnvironment(QObject *parent = nullptr);

    const CardStyle &style() const { return m_style; }
    void setStyle(const CardStyle &style);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // The system clock unless another is set: springs and glides tick on it.
    Clock &clock() const;
    void setClock(Clock *clock) { m_clock = clock; }
    UrlOpener *urlOpener() const { return m_urlOpener; }
    void setUrlOpener(UrlOpener *opener) { m_urlOpener = opener; }
    // Where "Show in File Manager" goes; null shows nothing.
    FileManager *fileManager() const { return m_fileManager; }
    void setFileManager(FileManager *manager) { m_fileManager = manager; }

    // Milliseconds an animation of `seconds` takes here: none under reduce motion.
    int animationMilliseconds(double seconds) const;

    // Makes this the environment of `root` and everything inside it.
    void attach(QWidget *root);
    static const CardEnvironment &of(const QWidget *widget);

Q_SIGNALS:
    void changed();

private:
    CardStyle m_style;
    bool m_reduceMotion = false;
    Clock *m_clock = nullptr;
    UrlOpener *m_urlOpener = nullptr;
    FileManager *m_fileManager = nullptr;
};

} // namespace Tavelin
