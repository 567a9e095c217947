#pragma once

#include "ui/pages/CardContext.h"

#include <QList>
#include <QWidget>

namespace Tavelin {

class MiniSwitch;
class ThemeCard;
class TintedSlider;

// The theme gallery: the ten themes as cards with a still preview each, the glass tint
// slider and the ambient motion switch. Choosing a card stores its theme, and the card's
// colours move to it.
class ThemeGallery : public QWidget
{
    Q_OBJECT
public:
    explicit ThemeGallery(const CardContext &context, QWidget *parent = nullptr);

    static constexpr int Columns = 5;
    static constexpr double MinimumTint = 0.05;
    static constexpr double MaximumTint = 0.8;
    static constexpr int SliderWidth = 120;

    QList<ThemeCard *> cards() const { return m_cards; }
    TintedSlider *tintSlider() const { return m_tint; }

private:
    QWidget *buildHeading();
    QWidget *buildGrid();
    QWidget *buildControls();
    void choose(const QString &themeID);
    void refreshSelection(bool animated);
    void refreshControls();

    CardContext m_context;
    QList<ThemeCard *> m_cards;
    TintedSlider *m_tint = nullptr;
    MiniSwitch *m_motion = nullptr;
};

} // namespace Tavelin
