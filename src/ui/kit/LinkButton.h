#pragma once

#include "ui/kit/CardButton.h"
#include "ui/kit/TextStyle.h"

#include <QUrl>

namespace Tavelin {

// A text link with an optional leading symbol; a press opens its URL with the desktop's
// registered application.
class LinkButton : public CardButton
{
    Q_OBJECT
public:
    LinkButton(const QString &text, const QString &symbol, QWidget *parent = nullptr);

    void setUrl(const QUrl &url) { m_url = url; }
    QUrl url() const { return m_url; }
    void setTextStyle(const TextStyle &style);
    void setTone(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // After a press, with whether the URL opened.
    void opened(bool success);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();

    QString m_symbol;
    QUrl m_url;
    TextStyle m_style = TextStyle::of(9);
    Tone m_tone = Tone::Secondary;
};

} // namespace Tavelin
