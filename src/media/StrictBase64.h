#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Tavelin {

// Decodes standard Base64 (RFC 4648 section 4): the standard alphabet, padding to a multiple
// of four characters, no line breaks or other characters. Nothing for anything else.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView text);

} // namespace Tavelin
