#pragma once

#include "platform/ManualClock.h"

namespace Tavelin::Testing {

using FakeClock = ManualClock;
using FakeTimer = ManualTimer;

} // namespace Tavelin::Testing
