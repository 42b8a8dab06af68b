// Every test starts from an empty queue and the default input state.
#pragma once

#include "platform/events/EventsTestAPI.h"

#include <gtest/gtest.h>

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { events_test::Reset(); }
    void TearDown() override { events_test::Reset(); }

    static EventRef MakeEvent(UInt32 cls, UInt32 kind)
    {
        EventRef e = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, cls, kind, 0, kEventAttributeNone, &e), noErr);
        return e;
    }
};
