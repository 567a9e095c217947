#pragma once

#include "ui/kit/CardStyle.h"

#include <QFont>
#include <QWidget>

#include <optional>

namespace Tavelin {

// One symbol that is not a button, in a tone; optionally on a rounded tile.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &symbol, double pointSize, Tone tone, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTone(Tone tone, double opacity = 1);
    void setWeight(QFont::Weight weight);
    // A fixed frame instead of the symbol's own size.
    void setFrame(const QSizeF &size);
    // A rounded rectangle of `tone` at `opacity` filling the frame.
    void setTile(double radius, Tone tone, double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    double m_pointSize;
    Tone m_tone;
    double m_opacity = 1;
    QFont::Weight m_weight = QFont::Normal;
    std::optional<QSizeF> m_frame;
    struct Tile
    {
        double radius;
        Tone tone;
        double opacity;
    };
    std::optional<Tile> m_tile;
};

} // namespace Tavelin
