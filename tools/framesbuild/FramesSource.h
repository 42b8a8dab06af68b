// The readable source of the frame-detection parameter file and its translation into the file
// the driver reads.
//
// The source is the file itself with three additions: comments after a value ("Scanner = 5710
// # why"), comment and blank lines anywhere (the file allows them only outside blocks), and
// holder templates written as the holder's windows:
//     Preview <width> <height>        the preview's size in pixels (before any template)
//     TemplateMargin <pixels>         how far a covered block keeps from every window
//     Template <template key>
//         Open <left> <top> <right> <bottom>
//     End
// Every key must be one of the file's; each block count is followed by its entries' lines.
#pragma once

#include <string>

namespace framesbuild {

// The file's text, or false with error ("line N: ...") set.
bool TranslateSource(const std::string& source, std::string& output, std::string& error);

} // namespace framesbuild
