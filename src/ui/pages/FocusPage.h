#pragma once

#include "ui/pages/CardContext.h"

#include <QWidget>

namespace Tavelin {

class CapsuleButton;
class FocusRing;
class SymbolButton;

// The focus timer: the ring with the countdown, the title, the 15/25/50-minute presets, and
// the start/pause and reset buttons.
class FocusPage : public QWidget
{
    Q_OBJECT
public:
    explicit FocusPage(const CardContext &context, QWidget *parent = nullptr);

    static inline const QList<int> PresetMinutes = {15, 25, 50};

    FocusRing *ring() const { return m_ring; }

private:
    QWidget *buildControls();
    void refresh(bool animated);

    CardContext m_context;
    FocusRing *m_ring;
    QList<CapsuleButton *> m_presets;
    CapsuleButton *m_toggle = nullptr;
    SymbolButton *m_reset = nullptr;
};

} // namespace Tavelin
