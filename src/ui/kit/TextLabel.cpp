/*
 * Implements a QLabel that paints its own text instead of using QLabel's drawing. shownText() caps
 * and capitalises the text, and flattens it for single-line labels. visibleLines() wraps and
 * elides it for a given width, and paintEvent() draws those lines one lineHeight apart, aligned in
 * the widget. Size hints are measured from the unwrapped lines. Multi-line labels report
 * heightForWidth, so layouts give them the height that wrapping needs. Setters that change what is
 * shown, or how much, go through changed(), which asks for both new geometry and a repaint.
 */
#include "ui/kit/TextLabel.h"

#include "ui/kit/CardEnvironment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// A ten-thousand-character title costs nothing to lay out: no more than this ever shows.
constexpr int MaxShownCharacters = 2000;
constexpr int MaxHintWidth = 4000;
constexpr double DisabledOpacity = 0.35;

} // namespace

TextLabel::TextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // One line by default, so the height is fixed; setMaxLines and setFixedSizeText change the
    // policy.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(m_style.font());
}

TextLabel::TextLabel(const QString &text, const TextStyle &style, Tone tone, QWidget *parent)
    : TextLabel(text, parent)
{
    m_tone = tone;
    setTextStyle(style);
}

void TextLabel::setTextStyle(const TextStyle &style)
{
    m_style = style;
    setFont(style.font());
    changed();
}

void TextLabel::setTone(Tone tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    update();
}

void TextLabel::setMaxLines(int lines)
{
    // A negative count becomes 0, meaning no limit.
    m_maxLines = std::max(0, lines);
    // Only a single-line label keeps a fixed height; more lines let the layout grow it.
    setSizePolicy(QSizePolicy::Preferred, m_maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    changed();
}

void TextLabel::setUppercase(bool uppercase)
{
    m_uppercase = uppercase;
    changed();
}

void TextLabel::setMonospacedDigits(bool monospaced)
{
    m_monospacedDigits = monospaced;
    changed();
}

void TextLabel::setFixedSizeText(bool fixed)
{
    m_fixedSize = fixed;
    // A fixed-size label is held at its hint's width as well as its height.
    setSizePolicy(fixed ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    changed();
}

void TextLabel::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment changes no size, so a repaint is enough.
    update();
}

void TextLabel::changed()
{
    updateGeometry();
    update();
}

QString TextLabel::shownText() const
{
    // The text is cut to 2000 characters first, so very long text never reaches the layout code.
    QString shown = text().left(MaxShownCharacters);
    if (m_uppercase)
        shown = shown.toUpper();
    if (m_maxLines == 1 && !m_fixedSize)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

QStringList TextLabel::naturalLines() const
{
    return shownText().split(QLatin1Char('\n'));
}

double TextLabel::lineHeight() const
{
    // Rounded up, so lines stack at whole-pixel steps: a spacing of 15.3 gives 16.
    return std::ceil(QFontMetricsF(font()).lineSpacing());
}

double TextLabel::digitAdvance() const
{
    const QFontMetricsF metrics(font());
    double advance = 0;
    // The widest of the ten digits becomes the advance for every digit.
    for (char digit = '0'; digit <= '9'; ++digit)
        advance = std::max(advance, metrics.horizontalAdvance(QLatin1Char(digit)));
    return advance;
}

double TextLabel::textWidth(const QString &line) const
{
    const QFontMetricsF metrics(font());
    if (!m_monospacedDigits)
        return metrics.horizontalAdvance(line);
    const double digit = digitAdvance();
    double width = 0;
    for (const QChar c : line)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

QStringList TextLabel::visibleLines(double width) const
{
    const QStringList natural = naturalLines();
    // Fixed-size labels are never wrapped or elided.
    if (m_fixedSize)
        return natural;
    const QFontMetricsF metrics(font());
    // The width is clamped to 1, so a zero-width widget still lays out.
    width = std::max(1.0, width);
    if (m_maxLines == 1)
        return {metrics.elidedText(natural.join(QLatin1Char(' ')), Qt::ElideRight, width)};

    QStringList lines;
    for (const QString &paragraph : natural) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        // The layout wraps at spaces where it can and inside a word otherwise, so a long unbroken
        // word never runs past the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With maxLines 3, once two lines are collected, the third takes the rest of this
            // paragraph from its start, elided, and later paragraphs are dropped.
            if (m_maxLines > 0 && lines.size() == m_maxLines - 1) {
                // The last allowed line takes the rest of the text, elided.
                lines.append(metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width));
                layout.endLayout();
                return lines;
            }
            // trimmed() removes the spaces left at wrap points.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
        if (m_maxLines > 0 && lines.size() >= m_maxLines)
            break;
    }
    // Never more lines than the limit are returned.
    if (m_maxLines > 0 && lines.size() > m_maxLines)
        lines = lines.mid(0, m_maxLines);
    return lines;
}

QSize TextLabel::sizeHint() const
{
    double width = 0;
    // The width is that of the widest unwrapped line, the room needed without any wrapping.
    for (const QString &line : naturalLines())
        width = std::max(width, textWidth(line));
    // All natural lines are counted when the label is fixed-size or unlimited; otherwise the count
    // is capped at maxLines.
    const int lines = m_fixedSize || m_maxLines == 0 ? int(naturalLines().size()) : std::min<int>(m_maxLines, int(naturalLines().size()));
    // One pixel is added to the rounded width, and the width is capped at 4000. The height is at
    // least one line: two lines at 16 give 32.
    return QSize(std::min(MaxHintWidth, int(std::ceil(width)) + 1), int(lineHeight() * std::max(1, lines)));
}

QSize TextLabel::minimumSizeHint() const
{
    if (m_fixedSize)
        return sizeHint();
    // A label can shrink to the width of an ellipsis (or to its hint, if that is narrower) on one
    // line, since wider text gets elided.
    return QSize(std::min(sizeHint().width(), int(std::ceil(textWidth(QStringLiteral("…"))))), int(lineHeight()));
}

bool TextLabel::hasHeightForWidth() const
{
    return m_maxLines != 1 && !m_fixedSize;
}

int TextLabel::heightForWidth(int width) const
{
    // Single-line and fixed-size labels keep their hint's height.
    if (!hasHeightForWidth())
        return sizeHint().height();
    // The height is the wrapped line count times lineHeight, at least one line: text wrapping to 3
    // lines at 16 gives 48.
    return int(lineHeight() * std::max<qsizetype>(1, visibleLines(width).size()));
}

void TextLabel::drawLine(QPainter &painter, const QString &line, const QRectF &box) const
{
    const double width = textWidth(line);
    double x = box.left();
    // A centred 60-wide line in a 100-wide box starts 20 from the left.
    if (m_alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = box.right() - width;
    const QFontMetricsF metrics(font());
    // The baseline centres the font's height in the line box: a box 16 high, font height 14 and
    // ascent 11 give top + 1 + 11.
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    if (!m_monospacedDigits) {
        painter.drawText(QPointF(x, baseline), line);
        return;
    }
    const double digit = digitAdvance();
    for (const QChar c : line) {
        // Each character is centred in its slot: a "1" 4 wide in a 7-wide slot is drawn 1.5 in.
        const double advance = c.isDigit() ? digit : metrics.horizontalAdvance(c);
        const double glyph = metrics.horizontalAdvance(c);
        painter.drawText(QPointF(x + (advance - glyph) / 2, baseline), QString(c));
        x += advance;
    }
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    QColor color = CardEnvironment::of(this).style().color(m_tone);
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * DisabledOpacity);
    painter.setPen(color);

    // Lines come from the current width, the same computation heightForWidth uses.
    const QStringList lines = visibleLines(width());
    const double height = lineHeight();
    const double block = height * lines.size();
    double top = 0;
    if (m_alignment & Qt::AlignVCenter)
        top = (this->height() - block) / 2;
    else if (m_alignment & Qt::AlignBottom)
        top = this->height() - block;
    for (const QString &line : lines) {
        drawLine(painter, line, QRectF(0, top, width(), height));
        top += height;
    }
}

} // namespace Tavelin
