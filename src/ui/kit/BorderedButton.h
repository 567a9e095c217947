#pragma once

#include "ui/kit/CardButton.h"
#include "ui/kit/TextStyle.h"

namespace Tavelin {

// A text button with a visible body, for actions that stand on their own ("Configure modules",
// "Connect system media", the commands of the Bar page).
class BorderedButton : public CardButton
{
    Q_OBJECT
public:
    explicit BorderedButton(const QString &text, double pointSize = 11, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tavelin
