/*
 * Declares the open card's column widget, which stacks the header, page area and footer with fixed
 * insets and carries the focus frame; the accessors return children that the constructor creates
 * and that this widget owns.
 */
#pragma once

#include "ui/pages/CardContext.h"

#include <QWidget>

namespace Tavelin {

class CardFocusFrame;
class CardFooter;
class CardHeader;
class PageArea;

// The open card's column: header, page area and footer, inset from the card's edges.
class CardContent : public QWidget
{
    Q_OBJECT
public:
    explicit CardContent(const CardContext &context, QWidget *parent = nullptr);

    // These are pixel margins and spacing, cast to int for the column's layout.
    static constexpr double SideInset = 34;
    static constexpr double TopInset = 16;
    static constexpr double BottomInset = 22;
    static constexpr double Spacing = 18;

    CardHeader *header() const { return m_header; }
    PageArea *pageArea() const { return m_pages; }
    CardFooter *footer() const { return m_footer; }
    CardFocusFrame *focusFrame() const { return m_focusFrame; }

private:
    CardHeader *m_header;
    PageArea *m_pages;
    CardFooter *m_footer;
    CardFocusFrame *m_focusFrame;
};

} // namespace Tavelin
