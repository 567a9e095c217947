#pragma once

namespace Tavelin::Testing {

// Barriers for tests that check that something did not happen. Each returns once the event that
// must have no effect would have been handled, so the test fails when that event does come and
// never sleeps for a guessed time. False when the barrier itself was not reached in time.

// Every event posted to this thread before the call (queued signals and calls included) has
// been handled: a marker of the lowest priority is posted and waited for.
bool handlePostedEvents(int timeoutMs = 10000);

// Every job running on the process's thread pools (those the application owns, the global one
// and the detached workers') has ended, and what the jobs posted back has been handled.
bool finishBackgroundWork(int timeoutMs = 10000);

} // namespace Tavelin::Testing
