#include "ui/CardContent.h"

#include "ui/CardFocusFrame.h"
#include "ui/PageArea.h"
#include "ui/pages/CardFooter.h"
#include "ui/pages/CardHeader.h"

#include <QVBoxLayout>

namespace Tavelin {

CardContent::CardContent(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_header(new CardHeader(context, this))
    , m_pages(new PageArea(context, this))
    , m_footer(new CardFooter(context, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(SideInset), int(TopInset), int(SideInset), int(BottomInset));
    column->setSpacing(int(Spacing));
    column->addWidget(m_header);
    column->addWidget(m_pages);
    // The footer keeps to the card's bottom edge when the card has room to spare (no camera
    // housing to keep clear at its top).
    column->addStretch();
    column->addWidget(m_footer);
    m_focusFrame = new CardFocusFrame(this);
}

} // namespace Tavelin
