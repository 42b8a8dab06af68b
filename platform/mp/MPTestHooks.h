// Test hook: how many threads are blocked in a wait on the object with this id (an event, queue,
// semaphore, critical region or task), so a test can act once a waiter is really waiting.
#pragma once

#include "platform/core/MacTypes.h"

ItemCount MPTestCountWaiters(const void* objectID);
