#pragma once

#include "ui/kit/CardButton.h"

#include <QFont>
#include <QSizeF>

#include <optional>
#include <utility>

namespace Tavelin {

// A plain button showing one symbol: the header's theme and settings buttons, transport, pin,
// refresh and add buttons. Its frame is the symbol plus padding unless a size is given; an
// optional circle sits behind the symbol.
class SymbolButton : public CardButton
{
    Q_OBJECT
public:
    SymbolButton(const QString &symbol, double pointSize, Tone tone, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    void setWeight(QFont::Weight weight);
    void setPadding(double padding);
    // A fixed frame instead of symbol plus padding.
    void setFrame(const QSizeF &size);
    // A circle of `tone` at `opacity` behind the symbol.
    void setBackground(Tone tone, double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    double m_pointSize;
    Tone m_tone;
    QFont::Weight m_weight = QFont::Normal;
    double m_padding = 4;
    std::optional<QSizeF> m_frame;
    std::optional<std::pair<Tone, double>> m_background;
};

} // namespace Tavelin
