/*
 * A flat button that shows its text after an optional symbol and, when clicked, asks the card
 * environment's URL opener to open its URL, reporting the outcome through opened(). The size hint
 * and painting both take the text style's size as the symbol's width and SymbolSpacing as the gap,
 * so the drawn layout fits the hint.
 */
#include "ui/kit/LinkButton.h"

#include "platform/UrlOpener.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double SymbolSpacing = 3;

} // namespace

LinkButton::LinkButton(const QString &text, const QString &symbol, QWidget *parent)
    : CardButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setFont(m_style.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &LinkButton::open);
}

void LinkButton::setTextStyle(const TextStyle &style)
{
    m_style = style;
    setFont(style.font());
    updateGeometry();
}

void LinkButton::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void LinkButton::open()
{
    UrlOpener *opener = CardEnvironment::of(this).urlOpener();
    // Without an opener or with an invalid URL, open() is never called and opened(false) is
    // emitted.
    const bool success = opener && m_url.isValid() && opener->open(m_url);
    Q_EMIT opened(success);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += SymbolSpacing + m_style.size;
    // Text 40.3 wide with a symbol of size 9 gives 40.3 + 3 + 9 = 52.3, rounded up to 53, plus 1:
    // 54.
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(metrics.height())));
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = style().color(m_tone);
    // An enabled link under the pointer switches from its tone to the foreground colour.
    if (underMouse() && isEnabled())
        color = style().foreground();
    painter.setOpacity(contentOpacity());
    painter.setFont(font());
    painter.setPen(color);
    // Like a label: the symbol leads, the text follows.
    const QFontMetricsF metrics(font());
    double x = 0;
    if (!m_symbol.isEmpty()) {
        Symbols::draw(painter, m_symbol, QRectF(0, 0, m_style.size, height()), m_style.size, color);
        x = m_style.size + SymbolSpacing;
    }
    // Centres the font's line height vertically and draws from its ascent.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), text());
}

} // namespace Tavelin
