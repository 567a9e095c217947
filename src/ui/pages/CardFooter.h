#pragma once

#include "ui/pages/CardContext.h"

#include <QWidget>

namespace Tavelin {

class RoundedTile;
class TextLabel;

// The card's last line: whether a focus session runs, and the app's name.
class CardFooter : public QWidget
{
    Q_OBJECT
public:
    explicit CardFooter(const CardContext &context, QWidget *parent = nullptr);

    QString statusText() const;

private:
    void refresh();

    CardContext m_context;
    RoundedTile *m_dot;
    TextLabel *m_status;
};

} // namespace Tavelin
