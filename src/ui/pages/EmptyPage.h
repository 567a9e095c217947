#pragma once

#include "ui/pages/CardContext.h"

#include <QWidget>

namespace Tavelin {

// Shown when no module is enabled: an invitation to choose some.
class EmptyPage : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyPage(const CardContext &context, QWidget *parent = nullptr);
};

} // namespace Tavelin
