#include "media/StrictBase64.h"

namespace Tavelin {

std::optional<QByteArray> decodeStrictBase64(QByteArrayView text)
{
    // Qt tolerates missing padding; the standard form does not.
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

} // namespace Tavelin
