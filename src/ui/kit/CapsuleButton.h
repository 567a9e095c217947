#pragma once

#include "ui/kit/CardButton.h"
#include "ui/kit/TextStyle.h"

class QVariantAnimation;

namespace Tavelin {

// A text, with an optional leading symbol, on a capsule: the card's tabs, chips, presets and
// filled action buttons. The capsule's fill and the label's tone follow `selected`, fading over
// the selection duration (none under reduce motion).
class CapsuleButton : public CardButton
{
    Q_OBJECT
public:
    explicit CapsuleButton(const QString &text = QString(), QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    void setTextStyle(const TextStyle &style);
    void setPadding(double horizontal, double vertical);
    // The capsule is `tone` at `selectedOpacity` when selected, else at `unselectedOpacity`.
    void setFill(Tone tone, double selectedOpacity, double unselectedOpacity);
    void setLabelTones(Tone selected, Tone unselected);
    void setSelectionDuration(double seconds) { m_selectionDuration = seconds; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // 0 unselected … 1 selected, as drawn now.
    double selection() const { return m_selection; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    TextStyle m_style = TextStyle::of(10, QFont::Medium);
    double m_paddingH = 9;
    double m_paddingV = 8;
    Tone m_fillTone = Tone::Foreground;
    double m_selectedFill = 0.08;
    double m_unselectedFill = 0;
    Tone m_selectedLabel = Tone::Foreground;
    Tone m_unselectedLabel = Tone::Foreground;
    double m_selectionDuration = 0;
    bool m_selected = false;
    double m_selection = 0;
    QVariantAnimation *m_animation;
};

} // namespace Tavelin
