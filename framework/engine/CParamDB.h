// The gamma and masking parameter database: base gamma tables, colour masking matrices and
// tone-curve records of the shipped parameter files (ParamDBTable.h). On request it loads a
// file whole, brings its blocks to host order once and hands out pointers into it; masking
// matrices meant for the device come converted. The source controller builds the one database
// (one descriptor per row of sTargetDDP, MakeParamDesc); the image model and the scan set-up
// ask it for data.
//
// Every file loaded stays until the database is destroyed, so a pointer handed out stays valid
// as long as the database lives. A file too short for any of its blocks is refused whole; a
// masking matrix with divisor 0, or one whose device form would reach 4.0, is refused.
#pragma once

#include "framework/engine/ParamDBTable.h"
#include "platform/core/MacTypes.h"

#include <vector>

// One block descriptor.
struct SPDBDesc {
    UInt32 kind;
    SInt16 id;
    UInt32 longKey;
    UInt8 byteKey;
    UInt32 flags;
    Str63 fileName;
    UInt32 offset;
    UInt32 size;
    UInt32 swap;
};

// One request: the keys the descriptor's kind compares, and the kinds of block wanted.
struct SPDBHeader {
    UInt32 kind;  // not compared
    SInt16 id;
    UInt32 longKey;
    UInt8 byteKey;
    UInt32 flags;
};

// The table the source controller builds the database from, copied when the framework is
// loaded.
extern const SDDParam* sTargetDDP;
extern SInt32 sNumOfTargetDDP;

// A row's descriptor, its file name read from the row's string list item of the current
// resource chain (empty when missing), or the name given.
SPDBDesc MakeParamDesc(const SDDParam& row);
SPDBDesc MakeParamDesc(const SDDParam& row, ConstStr255Param fileName);

class CParamDB {
public:
    // Becomes the current database, deleting the previous one; finds the driver's preferences
    // folder (the installed copy in the local domain first).
    CParamDB();
    ~CParamDB();
    CParamDB(const CParamDB&) = delete;
    CParamDB& operator=(const CParamDB&) = delete;

    static CParamDB* GetDB() { return sCurrentDB; }

    void AddData(const SPDBDesc& desc);
    // The block of the first descriptor whose keys equal the request's and whose flags share a
    // bit with its flags; the 27 converted coefficients for a device-masking request (valid
    // until the next such request). Null when none matches or the data cannot be had.
    void* GetData(const SPDBHeader& header);
    // Loads the descriptor's file into its slot (the first for flag bits 0xFFFF, else the
    // second), reusing a file loaded before. Throws LException on a missing, unreadable or too
    // short file, or memory shortage.
    void LoadParamFile(const SPDBDesc* desc);
    // Brings every block of the named file that lies in data[0, size) to host order.
    void DoSwap(const unsigned char* fileName, unsigned char* data, UInt32 size) const;

    // The device form of a stored matrix (28 host-order 16-bit values): each coefficient
    // v x 8192 / divisor, as sign and magnitude. False for divisor 0 or a magnitude of 4.0 or
    // more.
    static bool ConvertMasking(const SInt16 stored[kMaskingCoefficients + 1],
                               UInt16 converted[kMaskingCoefficients]);

private:
    struct SFileData {
        Str63 name = {0};
        UInt8* data = nullptr;
        UInt32 size = 0;
    };

    void LoadInto(SFileData& slot, const SPDBDesc& desc);
    UInt8* ReadFile(const unsigned char* name, UInt32& size) const;
    bool FitsIn(const unsigned char* name, UInt32 size) const;
    // The block in the slot, loading the descriptor's file when the slot holds another; null
    // when that fails.
    UInt8* BlockIn(SFileData& slot, const SPDBDesc& desc);
    void* MaskingResult(UInt8* block, const SPDBDesc& desc, UInt32 requestFlags);

    static CParamDB* sCurrentDB;

    SInt16 m_volume = 0;
    SInt32 m_folder = 0;
    OSErr m_folderError = 0;
    std::vector<SPDBDesc> m_descriptors;
    UInt16 m_convertedMasking[kMaskingCoefficients] = {};
    SFileData m_firstSlot;
    SFileData m_secondSlot;
    std::vector<SFileData> m_loadedFiles;  // owns every data block
};
