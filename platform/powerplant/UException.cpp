#include "platform/powerplant/UException.h"

#include "platform/resources/MacResources.h"

#include <cstdio>

void UDebugging::Signal(const char* inText, const char* inFile, int inLine)
{
    std::fprintf(stderr, "Signal: %s (%s:%d)\n", inText ? inText : "", inFile ? inFile : "?",
                 inLine);
}

OSErr UException_ResError()
{
    return ResError();
}
