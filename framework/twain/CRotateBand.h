// The band file of a rotated memory transfer: the rotated strips of the image are appended to
// "~LVRot.tmp" in the driver's private temporary folder as they are made, each as rows of its
// own width, and read back as whole rows of the turned image once all are in. The file is made
// owner-only and exclusively and removed when the band goes.
#pragma once

#include "platform/core/MacTypes.h"

#include <memory>
#include <vector>

class CForkStream;

struct SBandRect {
    UInt32 rows;         // rows of the image, or of one band
    UInt32 bytesPerRow;  // of the delivered image, or of one band
};

class CRotateBand {
public:
    // Throws LException when the file cannot be made.
    CRotateBand(const SBandRect& image, UInt32 orientation, SInt16 volume, SInt32 directory);
    virtual ~CRotateBand();
    CRotateBand(const CRotateBand&) = delete;
    CRotateBand& operator=(const CRotateBand&) = delete;

    // Appends rows x bytes per row of data as one band; answers the write error (the band is
    // then not listed).
    SInt16 Append(const SBandRect& band, const unsigned char* data);
    // Rows [first, first + rows) of the turned image, rowBytes apart, into destination; answers
    // the read error.
    SInt16 Read(SInt32 first, SInt32 rows, SInt32 rowBytes, unsigned char* destination);

    UInt32 GetBandCount() const { return UInt32(m_bands.size()); }

    // Removes a band file a crash left in the private temporary folder.
    static void DeleteLeftFile();

private:
    struct SBand {
        UInt32 rows;
        UInt32 bytesPerRow;
        SInt64 position;
    };
    SInt16 ReadRow(const SBand& band, UInt32 row, unsigned char* destination);

    std::unique_ptr<CForkStream> m_stream;
    UInt32 m_orientation;
    SBandRect m_image;
    std::vector<SBand> m_bands;
};
