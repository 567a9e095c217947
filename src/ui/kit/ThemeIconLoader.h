#pragma once

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace Tavelin {

class ApplicationIcons;
class DetachedWorker;

// Named icons of the desktop's icon theme for the card, read off the main thread: a theme is
// other programs' files, and a slow disk or a file that never ends must not hold the card up.
// Each icon is looked up once and kept; one lookup runs at a time, so a lookup that hangs holds
// up only the lookups after it, and never the card or the end of the app.
class ThemeIconLoader : public QObject
{
    Q_OBJECT
public:
    // How many bytes of decoded icons are kept.
    static constexpr int KeptBytes = 8 << 20;

    explicit ThemeIconLoader(const ApplicationIcons *source, QObject *parent = nullptr);
    ~ThemeIconLoader() override;

    // The first of `names` that the theme has, at `pixelSize`: nothing while it is being looked
    // up (the lookup starts now, and `loaded` follows), a null image when the theme has none.
    std::optional<QImage> icon(const QStringList &names, int pixelSize);
    // Lookups asked for whose answer has not come back.
    int pending() const { return int(m_queue.size()) + (m_looking ? 1 : 0); }

Q_SIGNALS:
    // The answer for `names` at `pixelSize` has come; icon() now gives it.
    void loaded(const QStringList &names, int pixelSize);

private:
    struct Request
    {
        QStringList names;
        int pixelSize = 0;
    };

    static QString keyOf(const QStringList &names, int pixelSize);
    void startNext();

    const ApplicationIcons *m_source;
    DetachedWorker *m_worker;
    QList<Request> m_queue;
    QSet<QString> m_asked; // queued or being looked up
    bool m_looking = false;
    QCache<QString, QImage> m_icons;
};

} // namespace Tavelin
