#pragma once

#include "ui/kit/CardStyle.h"
#include "ui/kit/TextStyle.h"

#include <QLabel>

namespace Tavelin {

// A text of the card in one type and tone, on at most `maxLines` lines (0: no limit). Text that
// does not fit is elided on its last line, so a long title never changes the page's layout.
class TextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TextLabel(const QString &text = QString(), QWidget *parent = nullptr);
    TextLabel(const QString &text, const TextStyle &style, Tone tone, QWidget *parent = nullptr);

    void setTextStyle(const TextStyle &style);
    const TextStyle &textStyle() const { return m_style; }
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Draw the text in capitals (the accessible text keeps the original).
    void setUppercase(bool uppercase);
    // Give every digit the same advance, so a countdown does not jitter.
    void setMonospacedDigits(bool monospaced);
    // Never elide: the label asks for the room its lines need.
    void setFixedSizeText(bool fixed);
    void setTextAlignment(Qt::Alignment alignment);

    // The lines as they would be drawn at `width`, after wrapping and eliding.
    QStringList visibleLines(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText() const;
    QStringList naturalLines() const;
    double lineHeight() const;
    double digitAdvance() const;
    double textWidth(const QString &line) const;
    void drawLine(QPainter &painter, const QString &line, const QRectF &box) const;
    void changed();

    TextStyle m_style;
    Tone m_tone = Tone::Foreground;
    int m_maxLines = 1;
    bool m_uppercase = false;
    bool m_monospacedDigits = false;
    bool m_fixedSize = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace Tavelin
