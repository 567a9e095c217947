#include "ui/kit/LazyList.h"

#include "ui/kit/CardScrollArea.h"
#include "ui/kit/Spring.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tavelin {

LazyList::LazyList(CardScrollArea *area, double extent, double spacing, Factory make, Binder bind)
    : m_area(area)
    , m_orientation(area->orientation())
    , m_extent(extent)
    , m_spacing(spacing)
    , m_make(std::move(make))
    , m_bind(std::move(bind))
    , m_move(new SpringAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    area->setContent(this);
    area->viewport()->installEventFilter(this);
    connect(area->activeScrollBar(), &QScrollBar::valueChanged, this, &LazyList::layoutItems);
    connect(m_move, &SpringAnimation::valueChanged, this, &LazyList::layoutItems);
    connect(m_move, &SpringAnimation::finished, this, [this] {
        m_from.clear();
        layoutItems();
    });
}

void LazyList::setKeys(const QStringList &keys, std::optional<Spring> spring)
{
    m_from.clear();
    if (spring) {
        for (int index = 0; index < m_keys.size(); ++index)
            m_from.insert(m_keys.at(index), offset(index));
    }
    const bool resized = keys.size() != m_keys.size();
    m_keys = keys;
    m_bindAll = true;
    if (resized) {
        // The area sizes its content from the content's minimum size: tell it now, so the
        // items are laid out against the new scroll range.
        updateGeometry();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_area, &request);
    }
    if (spring && !m_from.isEmpty()) {
        m_move->jumpTo(0);
        m_move->animateTo(1, spring->response, spring->dampingFraction);
    } else {
        m_move->stop();
        m_from.clear();
    }
    layoutItems();
}

void LazyList::rebind()
{
    m_bindAll = true;
    layoutItems();
}

double LazyList::length() const
{
    return m_keys.isEmpty() ? 0 : m_keys.size() * pitch() - m_spacing;
}

double LazyList::offset(int index) const
{
    return index * pitch();
}

double LazyList::currentOffset(int index) const
{
    const double target = offset(index);
    const auto from = m_from.constFind(m_keys.at(index));
    if (from == m_from.constEnd())
        return target;
    return *from + (target - *from) * m_move->value();
}

QRectF LazyList::itemRect(int index) const
{
    return rectAt(offset(index), nullptr);
}

QRectF LazyList::rectAt(double start, QWidget *item) const
{
    if (m_orientation == Qt::Vertical)
        return QRectF(0, start, width(), m_extent);
    const double across = item ? std::min<double>(item->sizeHint().height(), height()) : height();
    return QRectF(start, (height() - across) / 2, m_extent, across);
}

bool LazyList::inView(double start, double viewStart, double viewLength) const
{
    return start + m_extent > viewStart && start < viewStart + viewLength;
}

QSize LazyList::minimumSizeHint() const
{
    const int along = int(std::ceil(length()));
    return m_orientation == Qt::Vertical ? QSize(0, along) : QSize(along, 0);
}

QWidget *LazyList::widgetFor(const QString &key, bool *fresh)
{
    *fresh = false;
    if (QWidget *shown = m_shown.take(key))
        return shown;
    *fresh = true;
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    return m_make(this);
}

void LazyList::layoutItems()
{
    if (!isVisible())
        return;
    const QScrollBar *bar = m_area->activeScrollBar();
    const QWidget *viewport = m_area->viewport();
    const double viewStart = bar->value();
    const double viewLength = m_orientation == Qt::Vertical ? viewport->height() : viewport->width();

    // In a move any item may be in view; otherwise only the ones the view spans.
    int first = 0;
    int last = int(m_keys.size()) - 1;
    if (m_from.isEmpty()) {
        first = std::max(0, int(std::floor(viewStart / pitch())));
        last = std::min(last, int(std::floor((viewStart + viewLength) / pitch())));
    }

    QList<std::pair<int, double>> visible; // index and offset along the list
    QSet<QString> wanted;
    for (int index = first; index <= last; ++index) {
        const double start = currentOffset(index);
        if (!inView(start, viewStart, viewLength))
            continue;
        visible.append({index, start});
        wanted.insert(m_keys.at(index));
    }
    // Widgets of items that left the view are free for the ones that came in.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    bool moved = false;
    for (const auto &[index, start] : std::as_const(visible)) {
        const QString &key = m_keys.at(index);
        bool fresh = false;
        QWidget *item = widgetFor(key, &fresh);
        if (fresh || m_bindAll)
            m_bind(item, index);
        const QRect place = rectAt(start, item).toRect();
        moved = moved || fresh || item->geometry() != place;
        item->setGeometry(place);
        item->show();
        m_shown.insert(key, item);
    }
    m_bindAll = false;
    if (moved && underMouse())
        followPointerLater();
}

void LazyList::followPointerLater()
{
    if (std::exchange(m_followPending, true))
        return;
    // Once the event that moved the items is through, not from inside it.
    QTimer::singleShot(0, this, [this] {
        m_followPending = false;
        followPointer();
    });
}

void LazyList::followPointer()
{
    // Qt works out which widget is under the pointer only when the pointer moves. Items that
    // moved beneath a still pointer would keep their hover highlight, and the item that came
    // under it would show none: a move where the pointer is lets Qt look again.
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    if (!handle || !underMouse() || QApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint global = QCursor::pos();
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
}

void LazyList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void LazyList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutItems();
}

bool LazyList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        layoutItems();
    return QWidget::eventFilter(watched, event);
}

} // namespace Tavelin
