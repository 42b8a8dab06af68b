// The end-of-scan sound panel of the preferences window: whether a sound plays when a scan
// ends ('FinS'), and the sound file, chosen among the supported kinds ('FinB') and shown by its
// path ('FinE').
#pragma once

#include "framework/ui/windows/SPrefsData.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/Navigation.h"

// A supported kind of sound file: its Finder type, and a name extension for it.
struct SSupportFile {
    OSType fileType;
    const unsigned char* extension; // length-prefixed
};

class CSoundSelectionWindow : public LView, public LBroadcaster, public LListener {
public:
    static constexpr ClassIDT class_ID = 'SndD';
    static constexpr PaneIDT kPlayAtFinish = 'FinS';
    static constexpr PaneIDT kChooseButton = 'FinB';
    static constexpr PaneIDT kFilePath = 'FinE';
    // The chooser's kinds: all supported media, MIDI, sampled audio, MP3.
    static constexpr SInt16 kKindStrings = 16027;
    static constexpr SInt16 kPathTextTraits = 16010;

    explicit CSoundSelectionWindow(LStream* inStream);
    ~CSoundSelectionWindow() override;

    void Setup(const SPrefsData& inPrefs);
    void GetSoundData(SPrefsData& ioPrefs) const;
    void OnCheckplayfinishScan(SInt32 inValue);
    void OnPlayMusicAtfinishScan();
    const FSSpec& GetSoundFile() const { return mSoundFile; }
    bool GetPlayAtFinish() const { return mPlayAtFinish != 0; }

    // In slot order.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    virtual void DrowFullPathName(FSSpec inFile);

    // The current table of supported kinds.
    static Boolean IsSupportFile(OSType inFileType);
    static Boolean IsSupportFile(ConstStr255Param inFileName);
    static Boolean SoundFilter(AEDesc* inItem, void* inInfo, void* inCallbackUD, NavFilterModes inMode);
    static void NavEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void* inCallbackUD);

    static const SSupportFile* sSupportFiles;
    static SInt16 sSupportFileCount;

protected:
    void FinishCreateSelf() override;
    virtual void InitializeSetting() {}

private:
    FSSpec mSoundFile{};
    UInt8 mPlayAtFinish = 0;
};
