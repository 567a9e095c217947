#pragma once

#include "ui/pages/CardContext.h"

#include <QHash>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace Tavelin {

// The card's page area: shows the page for the model's `selected`. A page is built the first
// time it is shown and kept; a change of page fades the new one in with the transition the
// change asked for.
class PageArea : public QWidget
{
    Q_OBJECT
public:
    explicit PageArea(const CardContext &context, QWidget *parent = nullptr);

    static constexpr int Height = 250;

    // The page shown for a page id: every id without a page of its own shows Focus.
    static QString pageFor(const QString &selected);
    QString currentPage() const { return m_current; }
    QWidget *currentWidget() const { return m_pages.value(m_current); }
    QWidget *page(const QString &page) const { return m_pages.value(page); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const QString &selected);
    QWidget *build(const QString &page);
    void fadeIn(QWidget *page, int milliseconds);
    void finishFade();
    // Whether the card's content around the pages is fading (the card opening or closing).
    bool insideFadingWidget() const;

    CardContext m_context;
    QHash<QString, QWidget *> m_pages;
    QString m_current;
    QVariantAnimation *m_fade;
    QGraphicsOpacityEffect *m_effect = nullptr;
};

} // namespace Tavelin
