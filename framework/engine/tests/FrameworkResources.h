// The framework's resource file (the test framework's copy) open and current for a test program.
#pragma once

#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <gtest/gtest.h>

class FrameworkResources : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_ref = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
        ASSERT_NE(m_ref, -1) << KORVEX_RESOURCE_FILE;
        UseResFile(m_ref);
    }
    void TearDown() override { CloseResFile(m_ref); }
    SInt16 RefNum() const { return m_ref; }

private:
    SInt16 m_ref = -1;
};
