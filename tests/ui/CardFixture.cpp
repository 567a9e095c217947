/*
 * Builds a Model and its NotchView over a FakePlatform for widget tests, and finds controls by
 * accessible name. The constructor works in a fixed order: it sets the resource directory,
 * optionally stores and reloads enabledModules, and sets reduced motion. It then takes a context
 * from the platform, lets the caller's services callback edit it, and only then builds the Model,
 * so the model starts with everything the callback added. The view gets the model's raw pointer,
 * is shown at the expanded panel size, and is given one round of event processing to lay out.
 * controls feeds control, which feeds click.
 */
#include "CardFixture.h"

#include "notch/NotchGeometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace Tavelin::Testing {

CardFixture::CardFixture(std::optional<QStringList> modules, bool reduceMotion, const QString &resourceDirectory,
                         const std::function<void(PlatformContext &)> &services)
{
    platform.resourceDirectory = resourceDirectory;
    // std::nullopt leaves stored preferences alone; an empty list is stored as it is, so no
    // modules are enabled. Reloading makes the platform pick up the stored list before the model
    // reads it.
    if (modules) {
        platform.preferences->setStringList(QStringLiteral("enabledModules"), *modules);
        platform.reloadPreferences();
    }
    platform.appearance.motionReduced = reduceMotion;
    // The callback edits this local context, not the platform, and the Model is built from the
    // edited copy.
    PlatformContext context = platform.context();
    if (services)
        services(context);
    model = std::make_unique<Model>(context);
    view = std::make_unique<NotchView>(model.get(), &platform.appearance, platform.clock);
    view->resize(NotchGeometry::ExpandedPanelSize.toSize());
    view->show();
    QApplication::processEvents();
}

// The view is reset first, because it holds a raw pointer to the model.
CardFixture::~CardFixture()
{
    view.reset();
    model.reset();
}

void CardFixture::expand()
{
    model->setExpanded(true);
    QApplication::processEvents();
}

void CardFixture::collapse()
{
    model->setExpanded(false);
    QApplication::processEvents();
}

// Returns an empty string when the widget has no accessible interface. The const_cast is needed
// because queryAccessibleInterface takes a non-const object.
QString CardFixture::accessibleName(const QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QList<QWidget *> CardFixture::controls(const QString &name) const
{
    QList<QWidget *> found;
    const QList<QWidget *> widgets = view->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // isVisibleTo(view) requires the widget and its ancestors up to the view to be shown;
        // isVisible also requires the view itself to be on screen. Matches come back in
        // findChildren order.
        if (widget->isVisibleTo(view.get()) && widget->isVisible() && accessibleName(widget) == name)
            found.append(widget);
    }
    return found;
}

// Returns the first match that is not a QLabel. Only when every match is a label does the first
// label come back, and null when there is no match. For example, a switch and the label beside it
// share a name: the switch is returned.
QWidget *CardFixture::control(const QString &name) const
{
    const QList<QWidget *> found = controls(name);
    for (QWidget *widget : found) {
        if (!qobject_cast<QLabel *>(widget))
            return widget;
    }
    return found.isEmpty() ? nullptr : found.first();
}

// Does nothing and returns false when no control has the name or the one found is disabled.
// Otherwise it clicks the middle of the widget and processes events, so the click's effects are
// visible on return.
bool CardFixture::click(const QString &name)
{
    QWidget *widget = control(name);
    if (!widget || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
    return true;
}

// Visible label texts come first, then visible buttons that have a non-empty text, each in
// findChildren order.
QStringList CardFixture::visibleTexts() const
{
    QStringList texts;
    const QList<QLabel *> labels = view->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->isVisible())
            texts.append(label->text());
    }
    const QList<QAbstractButton *> buttons = view->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        if (button->isVisible() && !button->text().isEmpty())
            texts.append(button->text());
    }
    return texts;
}

} // namespace Tavelin::Testing
