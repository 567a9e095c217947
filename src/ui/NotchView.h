#pragma once

#include "media/MediaSnapshot.h"
#include "ui/kit/WheelSteps.h"
#include "ui/NotchFrame.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMimeData;

namespace Tavelin {

class Appearance;
class CardContent;
class CardEnvironment;
class Clock;
class CompactMusicBar;
class FrameTimeline;
class Model;
class ShapeRevealEffect;
class SpringAnimation;
class ThemeTransition;

// The root view of the notch panel: the bar while collapsed, the card while expanded. It is
// the drop target for files and feeds background activity back to the model.
class NotchView : public QWidget
{
    Q_OBJECT
public:
    NotchView(Model *model, Appearance *appearance, Clock &clock, QWidget *parent = nullptr);

    // What the next paint draws.
    NotchFrame frame() const;
    bool dark() const;
    bool targeted() const { return m_targeted; }

    // The open card's column, and what its controls read (style, motion, URL opener, menus).
    CardContent *content() const { return m_content; }
    CardEnvironment *environment() const { return m_environment; }
    // Where the content column sits while the card is fully open.
    QRect contentRect() const;
    // Gives the keyboard, once the window has it, to the selected page's tab.
    void focusFirstControl();

Q_SIGNALS:
    void quitRequested();
    // The list of the drag over the view could not be read yet: a source gives its data only
    // for the position it sent last, so the platform may deliver that position once more.
    void dragListUnread();
    // Where the panel should take clicks, in panel points.
    void hitRegionChanged(const QRegion &region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onExpandedChanged(bool expanded);
    void setTargeted(bool targeted);
    void inspectDrag();
    void judgeDrag();
    void endDrag();
    void publishHitRegion();
    bool showsCompactMusic() const;
    void updateCompactMusic();
    void updateGlassTimeline();
    void updateEnvironment();
    void followThemeChange();
    void updateContent();
    void reportFrame(const QRegion &region);
    QList<QWidget *> keyboardControls() const;

    QPointer<Model> m_model;
    Appearance *m_appearance;
    Clock &m_clock;
    SpringAnimation *m_expansion;
    FrameTimeline *m_glassTimeline;
    CompactMusicBar *m_compactMusic;
    CardEnvironment *m_environment;
    ThemeTransition *m_theme;
    CardContent *m_content = nullptr;
    ShapeRevealEffect *m_contentReveal = nullptr;
    bool m_targeted = false;
    enum class DragVerdict { Undecided, Files, Refused };
    // The data of the drag over the view, while it is there, and what its list turned out to hold.
    QPointer<const QMimeData> m_draggedData;
    DragVerdict m_dragVerdict = DragVerdict::Undecided;
    bool m_dragJustEntered = false;
    QRegion m_hitRegion;
    WheelSteps m_wheel;
    NotchLayers m_layers;
    QElapsedTimer m_opening; // from an expansion to its first frame
    QElapsedTimer m_pageChange; // from a change of page to its first frame
};

} // namespace Tavelin
