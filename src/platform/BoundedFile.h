#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace Tavelin {

// Reads a file another program writes, safely: it is opened without blocking, then what was
// opened is checked (a FIFO or a device would hang a read or never end), and no more than a
// given number of bytes is ever read.
namespace BoundedFile {

enum class Failure {
    Missing,     // no such file
    NotRegular,  // a FIFO, a device, a socket or a folder
    TooLarge,    // more bytes than allowed
    Unreadable,  // no permission, an I/O error
};

using Result = std::variant<QByteArray, Failure>;

// The whole content of a regular file of at most maxBytes bytes.
Result read(const QString &path, qint64 maxBytes);

// Whether path names a regular file, found out without waiting on a FIFO or a device.
bool isRegularFile(const QString &path);

} // namespace BoundedFile

} // namespace Tavelin
