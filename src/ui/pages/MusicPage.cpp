/*
 * Builds the now-playing page: the animated visual on the left, a details column beside it, and a
 * row of style chips with an artwork menu below. Changes flow from UniversalMedia and Model
 * signals into the refresh methods, which re-read the current state and update the widgets. User
 * actions go back to the media service or the model, and the widgets follow whatever the service
 * then reports. The constructor builds every widget before it connects signals and calls the
 * refresh methods, because those methods dereference the member pointers set by the build methods.
 * fitDetails tightens the details column's gaps whenever content or size changes. An event filter
 * sends seek keys, clicks on the player name and wheel volume steps to the page.
 */
#include "ui/pages/MusicPage.h"

#include "core/Model.h"
#include "media/UniversalMedia.h"
#include "platform/UrlOpener.h"
#include "ui/kit/BorderedButton.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SeekBar.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/TintedSlider.h"
#include "ui/kit/WheelSteps.h"
#include "ui/pages/FadingPicture.h"
#include "ui/pages/MusicProgress.h"
#include "ui/visuals/MusicVisual.h"
#include "ui/visuals/PlaybackTimeline.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Gap between the top row and the chips; fitDetails also subtracts it from the page height.
constexpr int RowSpacing = 12;
constexpr int VisualToDetails = 25;
constexpr int DetailsSpacing = 10;
// Where a disconnected player's track, its error and every optional line must share the
// row, the gaps between the lines give way first, down to this.
constexpr int TightestDetailsSpacing = 3;
constexpr int TransportSpacing = 24;
constexpr int TransportTopPadding = 6;
constexpr double TransportSymbolSize = 19;
constexpr QSizeF TransportFrame(25, 30);
constexpr int ChipSpacing = 6;
// The source dot's side in pixels; its corner radius is half of this, so it draws as a circle.
constexpr double DotSide = 5;
// The player's own controls after the transport: two toggles, then the volume at the end.
constexpr double ToggleSymbolSize = 15;
constexpr QSizeF ToggleFrame(26, 26);
constexpr int ToggleSpacing = 6;
constexpr double SpeakerSymbolSize = 14;
constexpr QSizeF SpeakerFrame(22, 26);
constexpr int VolumeSliderWidth = 72;
// Strength of the accent background behind an active shuffle or repeat toggle; an inactive toggle
// gets 0.
constexpr double ActiveToggleFill = 0.16;

// Shown in place of the title and artist while there is no snapshot.
const QString NoTitle = QStringLiteral("Your soundtrack, closer.");
const QString NoArtist = QStringLiteral("Play music in an app or browser.");
const QString FindingArtwork = QStringLiteral("Finding album artwork…");
const QString ArtworkExplanation = QStringLiteral("Searches MusicBrainz and Apple Music using artist and track title.");
const QString LiveSpectrumExplanation =
    QStringLiteral("Listens to your default output while a spectrum is shown. Nothing is recorded or sent.");

// A row without margins laid out in `widget` (or, without one, to be added to another layout).
QHBoxLayout *row(QWidget *widget, int spacing)
{
    auto *layout = widget ? new QHBoxLayout(widget) : new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The bar needs a positive, finite duration: a duration of 0, NaN or infinity hides it, since NaN
// > 0 is false.
bool showsProgress(const std::optional<MediaSnapshot> &snapshot)
{
    return snapshot && snapshot->duration > 0 && std::isfinite(snapshot->duration);
}

// Cycles None → Playlist → Track → None; Track falls through to the final return.
LoopStatus nextLoopStatus(LoopStatus status)
{
    switch (status) {
    case LoopStatus::None:
        return LoopStatus::Playlist;
    case LoopStatus::Playlist:
        return LoopStatus::Track;
    case LoopStatus::Track:
        break;
    }
    return LoopStatus::None;
}

// None, and any value not listed, reads as off.
QString repeatDescription(LoopStatus status)
{
    switch (status) {
    case LoopStatus::Playlist:
        return QStringLiteral("Repeat: playlist");
    case LoopStatus::Track:
        return QStringLiteral("Repeat: track");
    case LoopStatus::None:
        break;
    }
    return QStringLiteral("Repeat: off");
}

// Worked values: 0 or less gives the slashed speaker, 0.3 gives one wave, and 0.5 or more gives
// two waves.
QString speakerSymbol(double volume)
{
    if (volume <= 0)
        return QStringLiteral("speaker.slash.fill");
    return volume < 0.5 ? QStringLiteral("speaker.wave.1.fill") : QStringLiteral("speaker.wave.2.fill");
}

} // namespace

// m_visual and m_styleFade are created in the initializer list, and every other child is created
// by the build methods below.
MusicPage::MusicPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_media(context.model->media())
    , m_visual(new MusicVisual(*context.clock, this))
    , m_styleFade(new FadingPicture(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(RowSpacing);

    // The visual and the details share the top row, which takes all height the chip row leaves
    // (stretch 1).
    QHBoxLayout *top = row(nullptr, VisualToDetails);
    top->addWidget(m_visual, 0, Qt::AlignVCenter);
    top->addWidget(buildDetails(), 1, Qt::AlignVCenter);
    page->addLayout(top, 1);
    page->addWidget(buildStyleRow());

    Model *model = context.model;
    connect(m_media, &UniversalMedia::snapshotChanged, this, &MusicPage::refreshTrack);
    connect(m_media, &UniversalMedia::artworkChanged, this, &MusicPage::refreshArtwork);
    connect(m_media, &UniversalMedia::findingArtworkChanged, this, &MusicPage::refreshArtwork);
    connect(m_media, &UniversalMedia::connectedChanged, this, &MusicPage::refreshConnection);
    connect(m_media, &UniversalMedia::errorChanged, this, &MusicPage::refreshConnection);
    // The menu action mirrors the service's setting whenever it changes, including changes made
    // from another place.
    connect(m_media, &UniversalMedia::onlineArtworkEnabledChanged, this,
            [this] { m_onlineArtwork->setChecked(m_media->onlineArtworkEnabled()); });
    connect(m_media, &UniversalMedia::volumeChanged, this, &MusicPage::refreshVolume);
    connect(m_media, &UniversalMedia::shuffleChanged, this, &MusicPage::refreshToggles);
    connect(m_media, &UniversalMedia::loopStatusChanged, this, &MusicPage::refreshToggles);
    // When the player refuses a seek, the progress bar drops the position it was holding.
    connect(m_media, &UniversalMedia::seekAnswered, this, [this](bool accepted) {
        if (!accepted)
            m_progress->dropHeldPosition();
    });
    connect(model, &Model::musicStyleChanged, this, &MusicPage::refreshStyle);
    connect(model, &Model::liveSpectrumChanged, this, [this] { m_liveSpectrum->setChecked(m_context.model->liveSpectrum()); });
    connect(model, &Model::themeIDChanged, this, &MusicPage::refreshAppearance);
    // Without an environment, appearance updates only on theme changes.
    if (context.environment)
        connect(context.environment, &CardEnvironment::changed, this, &MusicPage::refreshAppearance);

    // Initial fill of every widget; refreshArtwork needs m_openAlbum, which buildStyleRow →
    // buildArtworkMenu has already created.
    refreshTrack();
    refreshArtwork();
    refreshConnection();
    refreshStyle();
    refreshAppearance();
    m_onlineArtwork->setChecked(m_media->onlineArtworkEnabled());
    m_liveSpectrum->setChecked(model->liveSpectrum());
    m_visual->setLiveSpectrum(model->spectrum());

    // The seek keys reach the page from whichever of its buttons has focus.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->installEventFilter(this);
}

QMenu *MusicPage::playerMenu() const
{
    return m_playerChooser->menu();
}

QMenu *MusicPage::artworkMenu() const
{
    return m_artworkOptions->menu();
}

// Column order: source, title, artist, artwork line, progress, transport, connect button and
// error. fitDetails counts the visible items of this column as lines.
QWidget *MusicPage::buildDetails()
{
    m_details = new QWidget(this);
    // Expanding horizontally so the details take all width the visual leaves.
    m_details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_detailsColumn = new QVBoxLayout(m_details);
    m_detailsColumn->setContentsMargins(0, 0, 0, 0);
    m_detailsColumn->setSpacing(DetailsSpacing);

    m_detailsColumn->addWidget(buildSourceRow(m_details));

    m_title = new TextLabel(QString(), TextStyle::of(20, QFont::Medium, FontDesign::Rounded), Tone::Foreground, m_details);
    m_title->setMaxLines(2);
    m_detailsColumn->addWidget(m_title);

    m_artist = new TextLabel(QString(), TextStyle::of(11), Tone::Secondary, m_details);
    m_detailsColumn->addWidget(m_artist);

    m_detailsColumn->addWidget(buildArtworkLine(m_details));

    m_progress = new MusicProgress(*m_context.clock, m_details);
    connect(m_progress, &MusicProgress::seekRequested, m_media, &UniversalMedia::seek);
    // A play/pause request from the progress bar sends the same toggle command as the transport
    // button.
    connect(m_progress, &MusicProgress::playPauseRequested, m_media,
            [this] { m_media->send(UniversalMedia::TogglePlayPause); });
    m_detailsColumn->addWidget(m_progress);

    m_detailsColumn->addWidget(buildTransport(m_details));

    // Starts the media service; refreshConnection hides the button while connected.
    m_connect = new BorderedButton(QStringLiteral("Connect system media"), 10, m_details);
    connect(m_connect, &QAbstractButton::clicked, m_media, &UniversalMedia::start);
    m_detailsColumn->addWidget(m_connect, 0, Qt::AlignLeft);

    m_error = new TextLabel(QString(), TextStyle::of(9), Tone::Warning, m_details);
    m_error->setMaxLines(2);
    m_detailsColumn->addWidget(m_error);
    return m_details;
}

QWidget *MusicPage::buildSourceRow(QWidget *parent)
{
    auto *source = new QWidget(parent);
    QHBoxLayout *layout = row(source, 5);
    // Radius DotSide/2 on a DotSide square gives a round dot; refreshTrack tints it accent while
    // playing.
    m_sourceDot = new RoundedTile(DotSide / 2, Tone::Secondary, 1, source);
    m_sourceDot->setFixedSize(int(DotSide), int(DotSide));
    layout->addWidget(m_sourceDot, 0, Qt::AlignVCenter);
    m_source = new TextLabel(QString(), TextStyle::of(8, QFont::DemiBold, FontDesign::Default, 1), Tone::Secondary, source);
    m_source->setUppercase(true);
    // Filtered so a press on the name can open the player chooser (see eventFilter).
    m_source->installEventFilter(this);
    layout->addWidget(m_source);
    // With several players the name opens a list of them.
    m_playerChooser = new MenuButton(QStringLiteral("chevron.down"), 9, Tone::Secondary, source);
    // No taller than the name, so the line keeps its height.
    m_playerChooser->setFrame(QSizeF(12, 10));
    m_playerChooser->setToolTip(QStringLiteral("Choose player"));
    m_playerChooser->setAccessibleName(QStringLiteral("Choose player"));
    // Hidden until the snapshot lists more than one player (refreshPlayerControls).
    m_playerChooser->hide();
    // The menu is rebuilt each time it opens, so it reflects the latest m_shown.
    connect(m_playerChooser->menu(), &QMenu::aboutToShow, this, &MusicPage::fillPlayerMenu);
    layout->addWidget(m_playerChooser, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return source;
}

QWidget *MusicPage::buildArtworkLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    // Zero spacing, since refreshArtwork shows at most one of the link and the finding row.
    QHBoxLayout *layout = row(line, 0);

    m_albumLink = new LinkButton(QStringLiteral("View album"), QStringLiteral("arrow.up.right"), line);
    m_albumLink->setTextStyle(TextStyle::of(9));
    m_albumLink->setTone(Tone::Secondary);
    layout->addWidget(m_albumLink);

    m_finding = new QWidget(line);
    QHBoxLayout *finding = row(m_finding, 5);
    finding->addWidget(new Spinner(9, m_finding), 0, Qt::AlignVCenter);
    finding->addWidget(new TextLabel(FindingArtwork, TextStyle::of(9), Tone::Secondary, m_finding));
    layout->addWidget(m_finding);
    layout->addStretch();
    return line;
}

SymbolButton *MusicPage::transportButton(const QString &symbol, const QString &name, int command, QWidget *parent)
{
    auto *button = new SymbolButton(symbol, TransportSymbolSize, Tone::Foreground, parent);
    button->setFrame(TransportFrame);
    button->setToolTip(name);
    button->setAccessibleName(name);
    // The command is captured by value; each click sends it to the media service.
    connect(button, &QAbstractButton::clicked, m_media, [this, command] { m_media->send(command); });
    return button;
}

QWidget *MusicPage::buildTransport(QWidget *parent)
{
    m_transport = new QWidget(parent);
    QHBoxLayout *buttons = row(m_transport, TransportSpacing);
    // Padding only on top, above the buttons.
    buttons->setContentsMargins(0, TransportTopPadding, 0, 0);
    m_previous = transportButton(QStringLiteral("backward.end.fill"), QStringLiteral("Previous track"),
                                 UniversalMedia::PreviousTrack, m_transport);
    buttons->addWidget(m_previous);
    m_playPause = transportButton(QStringLiteral("play.fill"), QStringLiteral("Play"), UniversalMedia::TogglePlayPause,
                                  m_transport);
    buttons->addWidget(m_playPause);
    m_next = transportButton(QStringLiteral("forward.end.fill"), QStringLiteral("Next track"), UniversalMedia::NextTrack,
                             m_transport);
    buttons->addWidget(m_next);
    buildPlayerControls(buttons, m_transport);
    return m_transport;
}

// Checkable and hidden until the service reports a value for it (refreshToggles).
SymbolButton *MusicPage::toggleButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new SymbolButton(symbol, ToggleSymbolSize, Tone::Secondary, parent);
    button->setFrame(ToggleFrame);
    button->setCheckable(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->hide();
    return button;
}

void MusicPage::buildPlayerControls(QHBoxLayout *row, QWidget *parent)
{
    // After the transport, so the three buttons stay where they are.
    auto *toggles = new QHBoxLayout;
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(ToggleSpacing);
    m_shuffle = toggleButton(QStringLiteral("shuffle"), QStringLiteral("Shuffle"), parent);
    connect(m_shuffle, &QAbstractButton::clicked, this, [this] {
        // Inverts the reported value; an unknown value counts as off, so the first click asks for
        // shuffle on.
        m_media->setShuffle(!m_media->shuffle().value_or(false));
        // The service, not the click, decides what the toggle shows.
        refreshToggles();
    });
    toggles->addWidget(m_shuffle, 0, Qt::AlignVCenter);
    m_repeat = toggleButton(QStringLiteral("repeat"), QStringLiteral("Repeat"), parent);
    connect(m_repeat, &QAbstractButton::clicked, this, &MusicPage::cycleRepeat);
    toggles->addWidget(m_repeat, 0, Qt::AlignVCenter);
    row->addLayout(toggles);
    // The stretch pushes the volume group to the far end of the transport row.
    row->addStretch(1);

    m_volumeGroup = new QWidget(parent);
    auto *volume = new QHBoxLayout(m_volumeGroup);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(2);
    m_speaker = new SymbolButton(QStringLiteral("speaker.wave.2.fill"), SpeakerSymbolSize, Tone::Secondary, m_volumeGroup);
    m_speaker->setFrame(SpeakerFrame);
    m_speaker->setToolTip(QStringLiteral("Mute"));
    m_speaker->setAccessibleName(QStringLiteral("Mute"));
    m_speaker->installEventFilter(this);
    connect(m_speaker, &QAbstractButton::clicked, this, &MusicPage::toggleMute);
    volume->addWidget(m_speaker, 0, Qt::AlignVCenter);
    // Range 0–1, the same scale speakerSymbol and toggleMute use.
    m_volume = new TintedSlider(0, 1, m_volumeGroup);
    m_volume->setFixedWidth(VolumeSliderWidth);
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    m_volume->setToolTip(QStringLiteral("Volume"));
    // Filtered so wheel turns over the slider step the volume through m_wheel.
    m_volume->installEventFilter(this);
    connect(m_volume, &TintedSlider::realValueMoved, m_media, &UniversalMedia::setVolume);
    volume->addWidget(m_volume, 0, Qt::AlignVCenter);
    // Hidden until the service reports a volume (refreshVolume).
    m_volumeGroup->hide();
    row->addWidget(m_volumeGroup, 0, Qt::AlignVCenter);
}

QWidget *MusicPage::buildStyleRow()
{
    auto *rowWidget = new QWidget(this);
    QHBoxLayout *chips = row(rowWidget, ChipSpacing);
    // Chips follow the order of Styles; refreshStyle pairs m_chips[i] with Styles[i], so the two
    // must stay in step.
    for (const QString &style : Styles) {
        auto *chip = new CapsuleButton(style, rowWidget);
        chip->setTextStyle(TextStyle::of(10, QFont::Medium));
        chip->setPadding(13, 7);
        chip->setFill(Tone::Accent, 0.18, 0.05);
        chip->setSelectionDuration(StyleChangeDuration);
        connect(chip, &QAbstractButton::clicked, this, [this, style] { chooseStyle(style); });
        chips->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    m_artworkOptions = new MenuButton(QStringLiteral("ellipsis"), 12, Tone::Secondary, rowWidget);
    m_artworkOptions->setFrame(QSizeF(20, 20));
    m_artworkOptions->setToolTip(QStringLiteral("Artwork options"));
    m_artworkOptions->setAccessibleName(QStringLiteral("Artwork options"));
    chips->addWidget(m_artworkOptions, 0, Qt::AlignVCenter);
    chips->addStretch();
    // Needs m_artworkOptions, created just above.
    buildArtworkMenu();
    return rowWidget;
}

void MusicPage::buildArtworkMenu()
{
    QMenu *menu = m_artworkOptions->menu();
    m_onlineArtwork = menu->addAction(QStringLiteral("Find missing covers online"));
    m_onlineArtwork->setCheckable(true);
    connect(m_onlineArtwork, &QAction::triggered, m_media, [this](bool on) { m_media->setOnlineArtworkEnabled(on); });
    // Disabled, so it shows as text only and cannot be chosen.
    QAction *explanation = menu->addAction(ArtworkExplanation);
    explanation->setEnabled(false);
    // refreshArtwork stores the album URL as this action's data and hides the action when there is
    // none.
    m_openAlbum = menu->addAction(QStringLiteral("Open album"));
    connect(m_openAlbum, &QAction::triggered, this, [this] {
        UrlOpener *opener = CardEnvironment::of(this).urlOpener();
        // Nothing opens without a URL opener or with the empty URL stored when no album is known.
        if (opener && m_openAlbum->data().toUrl().isValid())
            opener->open(m_openAlbum->data().toUrl());
    });

    menu->addSeparator();
    m_liveSpectrum = menu->addAction(QStringLiteral("Live spectrum"));
    m_liveSpectrum->setCheckable(true);
    connect(m_liveSpectrum, &QAction::triggered, this, [this](bool on) { m_context.model->setLiveSpectrum(on); });
    // Disabled text, like the artwork explanation.
    menu->addAction(LiveSpectrumExplanation)->setEnabled(false);
}

void MusicPage::refreshTrack()
{
    const std::optional<MediaSnapshot> snapshot = m_media->snapshot();
    // Kept for the player menu and the play/pause key, which read the last shown snapshot.
    m_shown = snapshot;
    const bool playing = snapshot && snapshot->playing;

    m_sourceDot->setFill(playing ? Tone::Accent : Tone::Secondary, 1);
    const std::optional<QString> bundle = snapshot ? snapshot->bundle : std::nullopt;
    // The name comes from the player's desktop entry: read it only when the player changes.
    if (m_source->text().isEmpty() || bundle != m_sourceBundle) {
        m_sourceBundle = bundle;
        m_source->setText(m_media->sourceName());
    }
    m_title->setText(snapshot ? snapshot->title : NoTitle);
    m_artist->setText(snapshot ? snapshot->artist : NoArtist);

    // Visibility and content both depend on showsProgress, so a snapshot without a usable duration
    // is never passed to the bar.
    m_progress->setVisible(showsProgress(snapshot));
    if (showsProgress(snapshot))
        m_progress->setSnapshot(*snapshot);
    refreshPlayerControls(snapshot);

    m_transport->setEnabled(snapshot.has_value());
    // A player that would ignore them says so; without a snapshot the whole row is off.
    m_previous->setEnabled(!snapshot || snapshot->canGoPrevious);
    m_next->setEnabled(!snapshot || snapshot->canGoNext);
    // Shows the action a click would take: the play symbol while paused and the pause symbol while
    // playing.
    m_playPause->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    const QString action = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    // The tooltip and accessible name are set only when the action changes.
    if (m_playPause->accessibleName() != action) {
        m_playPause->setToolTip(action);
        m_playPause->setAccessibleName(action);
    }
    // The visual redraws whenever it is told; tell it only of a change.
    if (m_visual->timeline().playing() != playing)
        m_visual->setPlaying(playing);
    // The title may wrap differently, so the gaps are fitted again.
    fitDetails();
}

void MusicPage::refreshPlayerControls(const std::optional<MediaSnapshot> &snapshot)
{
    refreshToggles();
    // Example: 2 players show the chevron and a pointing-hand cursor over the name; 1 player hides
    // it and shows an arrow.
    const qsizetype players = snapshot ? snapshot->players.size() : 0;
    m_playerChooser->setVisible(players > 1);
    m_source->setCursor(players > 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refreshVolume();
}

// What the player reports, or what was asked of it while the request is on its way.
void MusicPage::refreshToggles()
{
    const std::optional<bool> shuffle = m_media->shuffle();
    // Hidden while the service has no shuffle value; an unknown value shows as off.
    m_shuffle->setVisible(shuffle.has_value());
    m_shuffle->setChecked(shuffle.value_or(false));
    m_shuffle->setTone(shuffle.value_or(false) ? Tone::Accent : Tone::Secondary);
    if (shuffle.value_or(false))
        m_shuffle->setBackground(Tone::Accent, ActiveToggleFill);
    else
        m_shuffle->setBackground(Tone::Accent, 0);

    const std::optional<LoopStatus> loop = m_media->loopStatus();
    // Playlist and Track both count as repeating.
    const bool repeating = loop.value_or(LoopStatus::None) != LoopStatus::None;
    m_repeat->setVisible(loop.has_value());
    m_repeat->setChecked(repeating);
    // Track repeat uses the repeat.1 symbol; every other state uses plain repeat.
    m_repeat->setSymbol(loop == LoopStatus::Track ? QStringLiteral("repeat.1") : QStringLiteral("repeat"));
    m_repeat->setTone(repeating ? Tone::Accent : Tone::Secondary);
    m_repeat->setBackground(Tone::Accent, repeating ? ActiveToggleFill : 0);
    const QString description = repeatDescription(loop.value_or(LoopStatus::None));
    // The tooltip and description are set only when the text changes.
    if (m_repeat->toolTip() != description) {
        m_repeat->setToolTip(description);
        m_repeat->setAccessibleDescription(description);
    }
}

void MusicPage::refreshVolume()
{
    const std::optional<double> volume = m_media->volume();
    m_volumeGroup->setVisible(volume.has_value());
    // While the volume is unknown, the group stays hidden and keeps its last state.
    if (!volume)
        return;
    // Changes made elsewhere move the slider, but never out from under the pointer.
    if (!m_volume->isSliderDown())
        m_volume->setRealValue(*volume);
    // Example: at 0.7, muting sets 0; unmuting then restores 0.7. Before any nonzero volume is
    // seen, it restores 0.5.
    if (*volume > 0)
        m_unmutedVolume = *volume;
    m_speaker->setSymbol(speakerSymbol(*volume));
    const QString action = *volume > 0 ? QStringLiteral("Mute") : QStringLiteral("Unmute");
    if (m_speaker->accessibleName() != action) {
        m_speaker->setToolTip(action);
        m_speaker->setAccessibleName(action);
    }
}

// Does nothing while the volume is unknown.
void MusicPage::toggleMute()
{
    const std::optional<double> volume = m_media->volume();
    if (volume)
        m_media->setVolume(*volume > 0 ? 0.0 : m_unmutedVolume);
}

void MusicPage::cycleRepeat()
{
    // An unknown status counts as None, so the first click asks for playlist repeat; the refresh
    // then shows what the service reports.
    m_media->setLoopStatus(nextLoopStatus(m_media->loopStatus().value_or(LoopStatus::None)));
    refreshToggles();
}

void MusicPage::fillPlayerMenu()
{
    QMenu *menu = m_playerChooser->menu();
    // Cleared on every open, so entries never pile up.
    menu->clear();
    // Without a snapshot the menu stays empty.
    if (!m_shown)
        return;
    for (const MediaPlayerEntry &player : m_shown->players) {
        QString text = m_media->playerName(player);
        if (!player.title.isEmpty())
            text += QStringLiteral(" — ") + player.title;
        if (!player.artist.isEmpty())
            text += QStringLiteral(" · ") + player.artist;
        // Doubling '&' keeps QMenu from reading it as a shortcut marker, so "R&B" shows as
        // written.
        QAction *action = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        // Ticks the player the snapshot names as current.
        action->setChecked(player.id == m_shown->playerId);
        const QString id = player.id;
        connect(action, &QAction::triggered, m_media, [this, id] { m_media->choosePlayer(id); });
    }
}

bool MusicPage::handleMediaKey(const QKeyEvent *key)
{
    // Only unmodified keys seek, so shortcuts with modifiers pass through.
    if (key->modifiers() != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_J:
        // Not handled while the bar is hidden or when step declines, so the key reaches other
        // handlers.
        return m_progress->isVisible() && m_progress->step(-1);
    case Qt::Key_Right:
    case Qt::Key_L:
        return m_progress->isVisible() && m_progress->step(1);
    default:
        return false;
    }
}

bool MusicPage::eventFilter(QObject *watched, QEvent *event)
{
    // Checked first, for every watched object, so seek keys work from whichever filtered control
    // has focus.
    if (event->type() == QEvent::KeyPress && handleMediaKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A press on the player name opens the chooser only while the chooser is visible, meaning more
    // than one player.
    if (watched == m_source && event->type() == QEvent::MouseButtonPress && m_playerChooser->isVisible()) {
        m_playerChooser->showMenu();
        return true;
    }
    if ((watched == m_volume || watched == m_speaker) && event->type() == QEvent::Wheel) {
        // m_wheel turns wheel deltas into whole steps; e.g. 2 steps change the volume by 2 ×
        // VolumeStep.
        if (const int steps = m_wheel.add(static_cast<QWheelEvent *>(event)->angleDelta()))
            m_media->changeVolumeBy(steps * UniversalMedia::VolumeStep);
        // Every wheel event over these controls is consumed here, even one that adds up to zero
        // steps.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MusicPage::keyPressEvent(QKeyEvent *event)
{
    if (handleMediaKey(event))
        return;
    // Space or K toggles playback only when there is a snapshot; everything else goes to QWidget.
    const bool playKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_K;
    if (playKey && event->modifiers() == Qt::NoModifier && m_shown) {
        m_media->send(UniversalMedia::TogglePlayPause);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MusicPage::refreshArtwork()
{
    const std::optional<QUrl> album = m_media->artworkAlbumURL();
    m_albumLink->setVisible(album.has_value());
    // The spinner shows only while the service is searching and no album URL is known.
    m_finding->setVisible(!album && m_media->findingArtwork());
    // The whole line hides when it has nothing to show, so fitDetails counts no gap for it.
    m_albumLink->parentWidget()->setVisible(album || m_media->findingArtwork());
    if (album) {
        m_albumLink->setUrl(*album);
        // The tooltip names the artwork provider, or ends after "Artwork: " when none is reported.
        m_albumLink->setToolTip(QStringLiteral("Artwork: ") + m_media->artworkProvider().value_or(QString()));
    }
    m_openAlbum->setVisible(album.has_value());
    // Stores an empty QUrl when there is no album, which the Open album handler rejects as
    // invalid.
    m_openAlbum->setData(album.value_or(QUrl()));

    // The service decodes the artwork; the visual redraws only for another picture.
    const QImage artwork = m_media->artworkImage();
    // QImage copies that share data keep the same cacheKey, so the visual redraws only for new
    // image data.
    if (artwork.cacheKey() != m_visual->frame().artwork.cacheKey())
        m_visual->setArtwork(artwork);
    fitDetails();
}

void MusicPage::refreshConnection()
{
    // The Connect button shows only while the service is disconnected; an error shows only while
    // the service reports one.
    m_connect->setVisible(!m_media->connected());
    const std::optional<QString> error = m_media->error();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    fitDetails();
}

void MusicPage::refreshStyle()
{
    const QString style = m_context.model->musicStyle();
    // Chip i is selected when Styles[i] matches the model; a style not in Styles leaves every chip
    // unselected.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(Styles[i] == style);
    m_visual->setStyle(style);
}

void MusicPage::refreshAppearance()
{
    m_visual->setAccent(m_context.model->palette().primary);
    // Reduce-motion comes from the environment when there is one, otherwise from the context.
    m_visual->setReduceMotion(m_context.environment ? m_context.environment->reduceMotion() : m_context.reduceMotion());
}

void MusicPage::chooseStyle(const QString &style)
{
    // No environment gives 0 ms, which rules out the fade.
    const int milliseconds = m_context.environment ? m_context.environment->animationMilliseconds(StyleChangeDuration) : 0;
    // Fades only with a positive duration, a visible visual and a real change of style.
    const bool fade = milliseconds > 0 && m_visual->isVisible() && style != m_context.model->musicStyle();
    if (fade)
        m_styleFade->cover(m_visual);
    m_context.model->setMusicStyle(style);
    if (fade)
        m_styleFade->fadeOut(milliseconds);
}

void MusicPage::fitDetails()
{
    // The height the details may take: the first row's, which the chips below leave over.
    const int available = height() - RowSpacing - m_chips.first()->parentWidget()->sizeHint().height();
    // Before its first layout the details widget has no width, so its size hint stands in.
    const int width = m_details->width() > 0 ? m_details->width() : m_details->sizeHint().width();
    int gaps = -1;
    for (int i = 0; i < m_detailsColumn->count(); ++i)
        gaps += m_detailsColumn->itemAt(i)->isEmpty() ? 0 : 1;
    const int spacing = m_detailsColumn->spacing();
    const int shown = m_detailsColumn->hasHeightForWidth() ? m_detailsColumn->heightForWidth(width)
                                                           : m_detailsColumn->sizeHint().height();
    // shown is the height at the current spacing; natural is the height those lines would need at
    // full spacing.
    const int natural = shown + std::max(0, gaps) * (DetailsSpacing - spacing);
    int fitting = DetailsSpacing;
    // Example: 6 visible lines give 5 gaps. With natural 180 and available 165, the overflow is 15
    // and ceil(15/5) = 3, so spacing becomes 7. An overflow of 60 would give −2, which is raised
    // to 3.
    if (natural > available && gaps > 0)
        fitting = std::max(TightestDetailsSpacing, DetailsSpacing - int(std::ceil(double(natural - available) / gaps)));
    // Spacing is set only on a change, so the layout is not invalidated for nothing.
    if (fitting != spacing)
        m_detailsColumn->setSpacing(fitting);
}

void MusicPage::resizeEvent(QResizeEvent *event)
{
    // The page's size sets the height the details may take, so the gaps are fitted again on every
    // resize.
    QWidget::resizeEvent(event);
    fitDetails();
}

} // namespace Tavelin
