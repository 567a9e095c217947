#pragma once

#include "theme/NotchTheme.h"
#include "ui/kit/CardButton.h"
#include "ui/visuals/CachedLayer.h"

class QVariantAnimation;

namespace Tavelin {

// One theme in the gallery: a still preview of the theme's glow under a miniature notch with
// a check mark (selected) or a waveform, the theme's name and subtitle, on a tile that is
// brighter and outlined in the theme colour while selected. The preview is drawn once and kept.
class ThemeCard : public CardButton
{
    Q_OBJECT
public:
    explicit ThemeCard(const NotchTheme &theme, QWidget *parent = nullptr);

    static constexpr double Padding = 7;
    static constexpr double PreviewHeight = 37;
    static constexpr double Spacing = 4;

    const NotchTheme &theme() const { return m_theme; }
    // The preview's frozen moment: each theme shows its glow at a time of its own.
    double previewTime() const { return m_theme.motion * 8.0; }
    bool isSelected() const { return m_selected; }
    // Moves the highlight in or out over `milliseconds` (at once when 0).
    void setSelected(bool selected, int milliseconds);
    // 0 unselected … 1 selected, as drawn now.
    double selection() const { return m_selection; }
    // Whether the last paint copied the kept preview instead of drawing the glow.
    bool reusedPreview() const { return m_preview.reused(); }

    QRectF previewRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPreview(QPainter &painter, const QRectF &box);

    NotchTheme m_theme;
    bool m_selected = false;
    double m_selection = 0;
    QVariantAnimation *m_animation;
    CachedLayer m_preview;
};

} // namespace Tavelin
