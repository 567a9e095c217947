#pragma once

#include "media/MediaSnapshot.h"
#include "ui/kit/WheelSteps.h"
#include "ui/pages/CardContext.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QVBoxLayout;

namespace Tavelin {

class BorderedButton;
class CapsuleButton;
class FadingPicture;
class LinkButton;
class MenuButton;
class MusicProgress;
class MusicVisual;
class RoundedTile;
class SymbolButton;
class TextLabel;
class TintedSlider;
class UniversalMedia;

// What plays: the animated visual beside the track's source, title, artist, artwork line,
// progress and transport buttons, then the visual-style chips and the artwork options.
//
// Beyond those, for a player that offers them: a seek bar, shuffle and repeat toggles and the
// volume beside the transport, and a chooser of players in the source line. With focus on the
// page, Left/Right (and J/L) seek by five seconds and Space (and K) play or pause, where the
// focused control does not take the key itself.
class MusicPage : public QWidget
{
    Q_OBJECT
public:
    explicit MusicPage(const CardContext &context, QWidget *parent = nullptr);

    static inline const QStringList Styles = {QStringLiteral("Vinyl"), QStringLiteral("Cassette"), QStringLiteral("CD"),
                                              QStringLiteral("Cover"), QStringLiteral("Studio"), QStringLiteral("Live")};
    static constexpr double StyleChangeDuration = 0.25;

    MusicVisual *visual() const { return m_visual; }
    MusicProgress *progress() const { return m_progress; }
    QMenu *artworkMenu() const;
    QAction *onlineArtworkAction() const { return m_onlineArtwork; }
    QAction *openAlbumAction() const { return m_openAlbum; }
    QMenu *playerMenu() const;
    TintedSlider *volumeSlider() const { return m_volume; }
    QAction *liveSpectrumAction() const { return m_liveSpectrum; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildDetails();
    QWidget *buildSourceRow(QWidget *parent);
    QWidget *buildArtworkLine(QWidget *parent);
    QWidget *buildTransport(QWidget *parent);
    QWidget *buildStyleRow();
    void buildArtworkMenu();
    SymbolButton *transportButton(const QString &symbol, const QString &name, int command, QWidget *parent);
    void buildPlayerControls(QHBoxLayout *row, QWidget *parent);
    SymbolButton *toggleButton(const QString &symbol, const QString &name, QWidget *parent);

    void refreshTrack();
    void refreshArtwork();
    void refreshConnection();
    void refreshStyle();
    void refreshAppearance();
    void chooseStyle(const QString &style);
    void fitDetails();
    void refreshPlayerControls(const std::optional<MediaSnapshot> &snapshot);
    void refreshToggles();
    void refreshVolume();
    void fillPlayerMenu();
    void cycleRepeat();
    void toggleMute();
    bool handleMediaKey(const QKeyEvent *key);

    CardContext m_context;
    UniversalMedia *m_media;
    std::optional<MediaSnapshot> m_shown;
    std::optional<QString> m_sourceBundle;

    MusicVisual *m_visual;
    FadingPicture *m_styleFade;
    QWidget *m_details = nullptr;
    QVBoxLayout *m_detailsColumn = nullptr;
    RoundedTile *m_sourceDot = nullptr;
    TextLabel *m_source = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_artist = nullptr;
    LinkButton *m_albumLink = nullptr;
    QWidget *m_finding = nullptr;
    MusicProgress *m_progress = nullptr;
    QWidget *m_transport = nullptr;
    SymbolButton *m_previous = nullptr;
    SymbolButton *m_playPause = nullptr;
    SymbolButton *m_next = nullptr;
    SymbolButton *m_shuffle = nullptr;
    SymbolButton *m_repeat = nullptr;
    QWidget *m_volumeGroup = nullptr;
    SymbolButton *m_speaker = nullptr;
    TintedSlider *m_volume = nullptr;
    MenuButton *m_playerChooser = nullptr;
    double m_unmutedVolume = 0.5;
    WheelSteps m_wheel;
    BorderedButton *m_connect = nullptr;
    TextLabel *m_error = nullptr;
    QList<CapsuleButton *> m_chips;
    MenuButton *m_artworkOptions = nullptr;
    QAction *m_onlineArtwork = nullptr;
    QAction *m_openAlbum = nullptr;
    QAction *m_liveSpectrum = nullptr;
};

} // namespace Tavelin
