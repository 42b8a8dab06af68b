// Makes the driver's published resource file (StBundleRes) current for one scope.
#pragma once

#include <memory>

class StCurResFile;

class StCurResAndSetLVResFile {
public:
    StCurResAndSetLVResFile();
    ~StCurResAndSetLVResFile();
    StCurResAndSetLVResFile(const StCurResAndSetLVResFile&) = delete;
    StCurResAndSetLVResFile& operator=(const StCurResAndSetLVResFile&) = delete;

private:
    std::unique_ptr<StCurResFile> m_curResFile;
};
