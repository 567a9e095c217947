/*
 * Lays out a centred column of symbol, title, hint and a button that invites the user to choose
 * modules, held in the middle by stretches above and below. The button opens the settings page the
 * same way the header does, marking the choice as the user's before selecting it.
 */
#include "ui/pages/EmptyPage.h"

#include "core/Model.h"
#include "ui/kit/BorderedButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"

#include <QVBoxLayout>

namespace Tavelin {

EmptyPage::EmptyPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // This stretch and the last one share the spare height, keeping the content vertically
    // centred.
    column->addStretch();

    auto *symbol = new SymbolView(QStringLiteral("square.stack.3d.up"), 32, Tone::Accent, this);
    symbol->setWeight(QFont::Light);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto *title = new TextLabel(QStringLiteral("A little space, just for you."),
                                TextStyle::of(21, QFont::Medium, FontDesign::Rounded), Tone::Foreground, this);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Choose the modules you want in your notch."), TextStyle::of(11),
                                    Tone::Secondary, this),
                      0, Qt::AlignHCenter);

    auto *configure = new BorderedButton(QStringLiteral("Configure modules"), 11, this);
    // Only the model pointer is captured, by value. The context is a constructor argument whose
    // reference would not outlive this call.
    Model *model = context.model;
    connect(configure, &QAbstractButton::clicked, this, [model] {
        // Set before the page changes, so the move to settings counts as the user's own choice.
        model->setManualSelection(true);
        model->setSelected(Pages::Settings);
    });
    column->addWidget(configure, 0, Qt::AlignHCenter);
    column->addStretch();
}

} // namespace Tavelin
