#pragma once

#include "ShotOptions.h"

#include <QImage>
#include <QList>
#include <QRectF>

namespace Tavelin {

// Renders the whole notch panel, card or bar, from the app's own widgets: a model and its view
// built for the picture, set to the state the options and the state file describe.
class CardShot
{
public:
    // A text the picture shows, where it lies in the picture (in points), and its type.
    struct ShownText
    {
        QString text;
        QRectF rect;
        double pointSize = 0;
        bool bold = false;
    };

    // A null image and `error` when the state file cannot be read or makes no sense. With
    // `texts`, also lists every enabled text of the card's controls that can be seen.
    static QImage render(const ShotOptions &options, QString *error, QList<ShownText> *texts = nullptr);
};

} // namespace Tavelin
