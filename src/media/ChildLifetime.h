#pragma once

class QProcess;

namespace Tavelin {

// Makes a child die with this process, however this process ends and even while the child
// is stopped (SIGKILL is the one signal a stopped process cannot hold back). Call before
// QProcess::start().
void bindChildToThisProcess(QProcess &process);

// Asks a child to end, and kills it if it has not ended a moment later (a stopped child
// never acts on the request).
void stopSoon(QProcess &process);

} // namespace Tavelin
