// The GL843 as one object: the shared register layer with its shadow, the device, image,
// motor, lamp, front-end and sensor blocks, and the scan ring buffer with its pump task.
// There is one, ScanObj, for the whole module.
#pragma once

#include "devicemodule/chip/IAFE.h"
#include "devicemodule/chip/IDevice.h"
#include "devicemodule/chip/IImage.h"
#include "devicemodule/chip/ILamp.h"
#include "devicemodule/chip/IMotor.h"
#include "devicemodule/chip/ISensor.h"

#include "platform/mp/MacMultiprocessing.h"

#include <atomic>
#include <source_location>

class ScanCtrl : public IDevice, public IImage, public IMotor, public ILamp, public IAFE, public ISensor {
public:
    static constexpr int kShadowRecords = kShadowCount;
    static constexpr UInt32 kPumpStackSize = 8192;
    static constexpr UInt32 kPumpStopWaitMs = 20000;
    static constexpr int kConsumerPatience = 32000;  // 10 ms passes without new data
    static constexpr UInt32 kLineBlockSlack = 512;

    ScanCtrl();
    ~ScanCtrl() override;

    // Chip object.
    int SetConfig(RegRec* table, UInt16 count);
    int SetScanConfig(RegTable* tables, int count);
    int WriteConfigTable(int index);
    int Initiate(char** handle);
    int Terminate();
    int EnableScan(int on) { return WriteRegisterBit(0x01, 0x01, on); }
    int EnableASICWatchDog(int on) { return WriteRegisterBit(0x01, 0x40, on); }
    int SetASICWatchTime(UInt32 t);
    int SetScanForward(int forward);
    int SetScannerClock(int usbClock, int asicClock);
    int SetScanAcceleration(int a);
    int GPIO_ASIC(UInt8 pin, int on);
    int GetGainLevel(int code, double* level);
    int GetGainCode(double level, int* code);
    UInt8 GetThreshold() const { return m_RegShadow[0x2D].value; }
    int StopScan();
    void delay_mini_second(int ms, const std::source_location& where = std::source_location::current());

    // Scan ring buffer and pump.
    int OpenThread();
    static OSStatus BufferHandler(void* param);
    // Asks the pump to stop, cancels a bulk read in flight and joins it: 0 when it ended, -1
    // when it still runs after 20 s of the chip clock (it stays asked to stop).
    int TerminateBufferHandler();
    int FetchRawImage(UInt32 bytes);
    int GetRawImageB(UInt8* out, UInt32 len, char** = nullptr);
    int GetRawImageW(UInt16* out, UInt32 len, char** = nullptr);
    int GetImageDataB(UInt8* out, UInt32 len);
    int GetImageDataW(UInt16* out, UInt32 len);
    int GetStgImageDataB(UInt8* out, UInt32 len);
    int GetStgImageDataW(UInt16* out, UInt32 len);
    int SetBGRLineSequence(int bgr) { m_bBGRSequence = bgr != 0; return 1; }
    int SetStgCCDParam(int stagger, int difference);
    int FreeDiffBuf();
    // For the scan set-up: the line ring of m_LineCount lines of lineBytes each (word lines
    // with m_bWordData), and the raw ring emptied for a scan of totalBytes (storage of
    // m_RingSize bytes made anew when the size changed). 0 without memory.
    int AllocDiffBuf(UInt32 lineBytes);
    int ResetRing(UInt32 totalBytes);
    // The carriage's whole travel in microsteps of the fast table, as a run's feed counts them:
    // no return home is longer.
    double BedMicrosteps() const;

    // Chip object members.
    RegTable* m_pScanConfigs = nullptr;
    int m_ScanConfigCount = 0;
    UInt32 m_bForward = 1;
    SInt32 m_ScanAcceleration = 0;
    UInt32 m_bDirectLineRead = 0;
    UInt16 m_YGear = 1200;
    UInt16 m_StgResolution = 1200;
    UInt32 m_bShadingEnable = 0;
    UInt32 m_bGammaEnable = 0;
    UInt32 m_StaggerAverageLimit = 0;
    UInt32 m_bFastFeed = 0;  // the scan set-up reaches the first line with the fast table

    // Raw ring.
    char* m_pRingStorage = nullptr;
    UInt32 m_RingSize = 32 * 1024 * 1024;
    UInt32 m_Threshold = 1024 * 1024;
    UInt32 m_ThresholdTime = 0;
    UInt8* m_pByteStart = nullptr;
    UInt8* m_pByteWrite = nullptr;
    UInt8* m_pByteRead = nullptr;
    UInt8* m_pByteLast = nullptr;
    UInt16* m_pWordStart = nullptr;
    UInt16* m_pWordWrite = nullptr;
    UInt16* m_pWordRead = nullptr;
    UInt16* m_pWordLast = nullptr;
    // Shared by the pump and the consumer.
    std::atomic<SInt32> m_FillCount{0};
    std::atomic<UInt32> m_RemainBytes{0};
    std::atomic<UInt32> m_bRun{0};
    UInt32 m_bUsePump = 1;
    SInt32 m_ThreadPriority = 0;
    UInt32 m_bBulkSetupOnce = 0;
    // Bytes at the end of the scan that the device may not send (a line past its programmed
    // count): a read of them that fails ends the scan with the data before them.
    UInt32 m_OptionalTailBytes = 0;
    MPTaskID m_hPumpTask = nullptr;

    // Line ring. m_LineDiff here (lines at this scan's resolution) hides the image block's
    // m_LineDiff (lines at the highest resolution).
    UInt8** m_ppByteLines = nullptr;
    UInt16** m_ppWordLines = nullptr;
    UInt32 m_LineBytes = 0;  // room of each line slot
    SInt32 m_LineDiff = 0;
    SInt32 m_StgDiff = 0;
    SInt32 m_LineCount = 0;
    SInt32 m_CurLine = 0;
    UInt32 m_bBGRSequence = 0;
    UInt32 m_bBGROrder = 0;

    // One pump read of bytes at a ring position (samples in host order).
    int ReadChunk(UInt8* at, UInt32 bytes);

private:
    int Pump();
    // Storage of m_RingSize bytes; the pump is stopped before storage goes.
    int AllocRing();
    void FreeRing();
    UInt32 m_RingStorageSize = 0;
};

extern ScanCtrl ScanObj;
