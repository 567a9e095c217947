#pragma once

#include "FakePlatform.h"
#include "core/Model.h"
#include "ui/NotchView.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <memory>

namespace Tavelin::Testing {

// A model and its notch view on the offscreen platform, sized as the app sizes the panel.
// Controls are found the way assistive technologies find them: by accessible name.
class CardFixture
{
public:
    // `modules` as stored before the model starts; empty list means none.
    // `resourceDirectory`: where the media service finds the adapter (empty: the app's default).
    // `services` adds desktop services the fakes leave out (accessibility, a status bar, …).
    explicit CardFixture(std::optional<QStringList> modules = std::nullopt, bool reduceMotion = true,
                         const QString &resourceDirectory = QString(),
                         const std::function<void(PlatformContext &)> &services = {});
    ~CardFixture();

    // Opens the card and lets the layout settle.
    void expand();
    void collapse();

    // The visible control with this accessible name, or null. A control that can be pressed
    // comes before a text of the same name (a switch is named by the title beside it).
    QWidget *control(const QString &name) const;
    template<typename T>
    T *control(const QString &name) const
    {
        for (QWidget *widget : controls(name)) {
            if (T *control = qobject_cast<T *>(widget))
                return control;
        }
        return nullptr;
    }
    QList<QWidget *> controls(const QString &name) const;
    // Clicks the middle of the named control; false when there is none or it is disabled.
    bool click(const QString &name);
    // The texts of every visible label, in no particular order.
    QStringList visibleTexts() const;
    static QString accessibleName(const QWidget *widget);

    FakePlatform platform;
    std::unique_ptr<Model> model;
    std::unique_ptr<NotchView> view;
};

} // namespace Tavelin::Testing
