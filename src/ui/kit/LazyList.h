#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollBar;

namespace Tavelin {

class CardScrollArea;
class SpringAnimation;

// The content of a CardScrollArea that holds many items of one size in a column or a row.
// Only the items in view have widgets, and those are reused as the list scrolls or changes,
// so a list of thousands shows as fast as a screenful. Items are known by a key; when the
// keys change order, the items can glide from their old places to the new ones on a spring.
//
// In a column the items take the full width; in a row they take their own height and are
// centred across it.
class LazyList : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    using Binder = std::function<void(QWidget *item, int index)>;

    struct Spring
    {
        double response;
        double dampingFraction;
    };

    // Sets itself as `area`'s content. `extent` is an item's size along the list.
    LazyList(CardScrollArea *area, double extent, double spacing, Factory make, Binder bind);

    Qt::Orientation orientation() const { return m_orientation; }
    int count() const { return int(m_keys.size()); }
    QStringList keys() const { return m_keys; }

    // The items, by key, in order. Items whose key stays keep their widget; all are bound
    // again. With a spring, items already there move from their old places to their new ones.
    void setKeys(const QStringList &keys, std::optional<Spring> spring = std::nullopt);
    // Binds every item in view again: their data changed, not their order.
    void rebind();

    // The widget of the item with this key while it is in view, else null.
    QWidget *itemFor(const QString &key) const { return m_shown.value(key); }
    // Where the item at `index` lies in the list when no move is under way.
    QRectF itemRect(int index) const;
    // How many widgets exist, in view or waiting to be reused.
    int builtItems() const { return int(m_shown.size() + m_spare.size()); }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double pitch() const { return m_extent + m_spacing; }
    double length() const;
    double offset(int index) const;
    // The item's offset along the list at this moment of a move.
    double currentOffset(int index) const;
    bool inView(double start, double viewStart, double viewLength) const;
    void layoutItems();
    QWidget *widgetFor(const QString &key, bool *fresh);
    QRectF rectAt(double start, QWidget *item) const;
    void followPointerLater();
    void followPointer();

    CardScrollArea *m_area;
    Qt::Orientation m_orientation;
    double m_extent;
    double m_spacing;
    Factory m_make;
    Binder m_bind;
    QStringList m_keys;
    QHash<QString, QWidget *> m_shown;
    QList<QWidget *> m_spare;
    bool m_bindAll = false;
    bool m_followPending = false;

    // A move under way: where each key was, and how far along the spring is.
    QHash<QString, double> m_from;
    SpringAnimation *m_move;
};

} // namespace Tavelin
