/*
 * Reports no reduced motion when the context has no appearance settings.
 */
#include "ui/pages/CardContext.h"

#include "platform/Appearance.h"

namespace Tavelin {

bool CardContext::reduceMotion() const
{
    return appearance && appearance->reduceMotion();
}

} // namespace Tavelin
