/*
 * Counts how much of the accessibility tree a caller reads. applications() wraps each
 * application's root element in a CountingElement. Each CountingElement records its node's
 * identity into one shared Tally on every attribute or action-name query. Elements returned by
 * attribute(), alone or in lists, are wrapped the same way, so the whole reachable tree is
 * counted. nodesRead(), queries() and reset() read or clear the tally under its mutex.
 */
#include "CountingAccessibility.h"

#include <QSet>

#include <mutex>

namespace Tavelin::Bench {

struct CountingAccessibility::Tally
{
    mutable std::mutex mutex;
    // Distinct identities, so a node queried many times counts once here.
    QSet<QString> nodes;
    // Every attribute and actionNames call, including repeats.
    qsizetype queries = 0;

    void record(const QString &identity)
    {
        const std::lock_guard lock(mutex);
        nodes.insert(identity);
        ++queries;
    }
};

namespace {

// An element that reports every question to the tally, and hands out the elements it
// leads to wrapped the same way.
class CountingElement final : public AccessibleElement
{
public:
    CountingElement(AccessibleElementPtr element, std::shared_ptr<CountingAccessibility::Tally> tally)
        : m_element(std::move(element))
        , m_tally(std::move(tally))
    {
    }

    static AccessibleElementPtr wrap(const AccessibleElementPtr &element,
                                     const std::shared_ptr<CountingAccessibility::Tally> &tally)
    {
        // A null element passes through unwrapped, so callers still see null.
        return element ? std::make_shared<CountingElement>(element, tally) : element;
    }

    QString identity() const override { return m_element->identity(); }

    AccessibleValue attribute(const QString &name) const override
    {
        // The query is recorded before delegating, so it counts even when the element has no such
        // attribute.
        m_tally->record(m_element->identity());
        AccessibleValue value = m_element->attribute(name);
        if (const auto *element = std::get_if<AccessibleElementPtr>(&value))
            return wrap(*element, m_tally);
        if (const auto *elements = std::get_if<AccessibleElementList>(&value)) {
            AccessibleElementList wrapped;
            wrapped.reserve(elements->size());
            for (const AccessibleElementPtr &element : *elements)
                wrapped.append(wrap(element, m_tally));
            return wrapped;
        }
        return value;
    }

    std::optional<QStringList> actionNames() const override
    {
        m_tally->record(m_element->identity());
        return m_element->actionNames();
    }

    // Actions, identity and process id go straight to the wrapped element and are not counted.
    bool performAction(const QString &name) override { return m_element->performAction(name); }
    qint64 processId() const override { return m_element->processId(); }

private:
    AccessibleElementPtr m_element;
    std::shared_ptr<CountingAccessibility::Tally> m_tally;
};

} // namespace

CountingAccessibility::CountingAccessibility(Accessibility &desktop)
    : m_desktop(desktop)
    , m_tally(std::make_shared<Tally>())
{
}

CountingAccessibility::~CountingAccessibility() = default;

QList<AccessibleApplication> CountingAccessibility::applications(qint64 excludedProcessId)
{
    QList<AccessibleApplication> applications = m_desktop.applications(excludedProcessId);
    for (AccessibleApplication &application : applications)
        application.element = CountingElement::wrap(application.element, m_tally);
    return applications;
}

qsizetype CountingAccessibility::nodesRead() const
{
    const std::lock_guard lock(m_tally->mutex);
    return m_tally->nodes.size();
}

qsizetype CountingAccessibility::queries() const
{
    const std::lock_guard lock(m_tally->mutex);
    return m_tally->queries;
}

void CountingAccessibility::reset()
{
    const std::lock_guard lock(m_tally->mutex);
    m_tally->nodes.clear();
    m_tally->queries = 0;
}

} // namespace Tavelin::Bench
