#pragma once

#include "ShotOptions.h"

#include <QImage>

namespace Tavelin {

// Renders the whole notch panel, card or bar, from the app's own widgets: a model and its view
// built for the picture, set to the state the options and the state file describe.
class CardShot
{
public:
    // A null image and `error` when the state file cannot be read or makes no sense.
    static QImage render(const ShotOptions &options, QString *error);
};

} // namespace Tavelin
