#pragma once

#include <QWidget>

namespace Tavelin {

class NotchView;

// The borderless, translucent, always-on-top window over the top centre of the screen. It never
// takes focus; its frame is set by the app and nothing else moves it.
class NotchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NotchPanel(QWidget *parent = nullptr);

    void setView(NotchView *view);
    NotchView *view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    NotchView *m_view = nullptr;
};

} // namespace Tavelin
