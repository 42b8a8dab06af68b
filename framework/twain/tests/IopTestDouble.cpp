// A test double of the source controller for the state-test framework: it answers the
// protocol manager as the test program's script says, records the calls, and raises the
// notifications that script events carry (NotifyTestScript).
#include "framework/twain/CCapMgr.h"
#include "framework/film/CFIop.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/TPM.h"
#include "framework/twain/tests/IopTestScript.h"
#include "framework/twain/tests/NotifyTestScript.h"

#include <dlfcn.h>

namespace {

// Stands in for the source controller with answers taken from an IopTestScript that the test
// program owns. Most controller methods go through Call, which finds the script, logs the method's
// name and hands the script back, so that the answer can be read in the same expression. When the
// program exports no script, or returns null, a default one kept here serves instead. Driver
// events go the other way: ProcessNextEvent takes a NotifyTestScript from the event and passes its
// notification to the procedure given at construction.
IopTestScript& Script()
{
    static IopTestScript sDefault;
    // RTLD_DEFAULT searches the images already loaded in the process, so the framework needs no
    // link to the test program.
    auto proc = reinterpret_cast<IopTestScriptProc>(dlsym(RTLD_DEFAULT, kIopTestScriptSymbol));
    IopTestScript* script = proc ? proc() : nullptr;
    return script ? *script : sDefault;
}

IopTestScript& Call(const char* name)
{
    IopTestScript& script = Script();
    script.Record(name);
    return script;
}

} // namespace

// The controller's base registers itself and keeps the notification procedure, nothing more.
CIop::CIop(CIopNotifyProc notify) : m_notify(notify), m_idleTimer(this, &CIop::Idle)
{
    sIop = this;
}

CIop::~CIop()
{
    // A controller created later may have registered itself meanwhile, and its registration must
    // stay.
    if (sIop == this)
        sIop = nullptr;
}

CFIop::CFIop(CIopNotifyProc notify) : CIop(notify)
{
    ++Call("Construct").constructed;
}

// Records the surroundings at the moment of destruction, so a test can tell whether the controller
// went before the capability store and in which state.
CFIop::~CFIop()
{
    IopTestScript& script = Call("Destroy");
    ++script.destroyed;
    script.conditionAtDestruction = tpm::sTwStatus;
    script.stateAtDestruction = tpm::GetState();
    script.storeAtDestruction = CCapMgr::GetCapMgr() != nullptr;
}

SInt16 CIop::Initialize() { return Call("Initialize").initialize; }

SInt16 CFIop::SetupCapabilities()
{
    IopTestScript& script = Call("SetupCapabilities");
    // The call is logged before the throw, so a failing setup still shows in the script.
    if (script.setupCapabilitiesThrows)
        CTwException::Throw(TWRC_FAILURE, script.setupCapabilitiesThrows);
    return script.setupCapabilities;
}

SInt16 CIop::Enable() { return Call("Enable").enable; }
void CIop::Disable() { Call("Disable"); }
bool CIop::OpenUserInterface() { return Call("OpenUserInterface").openUserInterface; }
SInt16 CIop::ShowUserInterface() { return Call("ShowUserInterface").showUserInterface; }
void CIop::SaveUIFile() { Call("SaveUIFile"); }
void CIop::CloseUserInterface() { Call("CloseUserInterface"); }
void CIop::CloseDriver() { Call("CloseDriver"); }
SInt16 CIop::SetUIOffCapabilities() { return Call("SetUIOffCapabilities").uiOffCapabilities; }

TW_UINT16 CIop::SetupMemXfer(TW_SETUPMEMXFER* setup)
{
    IopTestScript& script = Call("SetupMemXfer");
    // Zero leaves the caller's Preferred as it was.
    if (script.setupMemPreferred)
        setup->Preferred = script.setupMemPreferred;
    return script.setupMemXfer;
}

TW_UINT16 CFIop::GetImageInfo(TW_IMAGEINFO* info)
{
    IopTestScript& script = Call("GetImageInfo");
    if (script.imageInfo == TWRC_SUCCESS) {
        info->ImageWidth = 100;
        info->ImageLength = 10;
    }
    return script.imageInfo;
}

TW_UINT16 CIop::ImageMemXfer(TW_IMAGEMEMXFER* xfer)
{
    IopTestScript& script = Call("ImageMemXfer");
    // With stripCount 2, successive calls use strips 0, 1, 1 and so on. This relies on stripCount
    // being from 1 to 8, the size of the array. stripsTaken keeps counting past the end.
    const int at = script.stripsTaken < script.stripCount ? script.stripsTaken : script.stripCount - 1;
    ++script.stripsTaken;
    xfer->Rows = script.strips[at].rows;
    return script.strips[at].result;
}

TW_UINT16 CIop::ImageNativeXfer(PicHandle*) { return Call("ImageNativeXfer").nativeXfer; }
TW_UINT16 CIop::ImageFileXfer(TW_SETUPFILEXFER2*) { return Call("ImageFileXfer").fileXfer; }
void CIop::DelImagePctTmpFile() { Call("DelImagePctTmpFile"); }

SInt16 CIop::GetPendingXfer(unsigned short* count)
{
    IopTestScript& script = Call("GetPendingXfer");
    *count = script.pendingCount;
    // 0x7FFF means leave the capability alone; another value, zero included, is stored.
    if (script.xferCountAtEnd != 0x7FFF)
        CCapMgr::SetCapValue(CAP_XFERCOUNT, CapValue(UInt32(script.xferCountAtEnd)), TWTY_INT16);
    return script.pendingXfer;
}

SInt16 CIop::GetPendingGet(unsigned short* count)
{
    IopTestScript& script = Call("GetPendingGet");
    *count = script.pendingCount;
    return script.pendingGet;
}

SInt16 CIop::GetPendingReset() { return Call("GetPendingReset").pendingReset; }

bool CIop::IsDsEvent(EventRecord* event)
{
    return event && event->what == NotifyTestScript::kEventKind;
}

void CIop::ProcessNextEvent(EventRecord* event)
{
    if (!IsDsEvent(event) || !event->message)
        return;
    auto* script = reinterpret_cast<NotifyTestScript*>(event->message);
    // Notify comes first, so that stateAfter holds the state the notification led to.
    Notify(script->code, script->data);
    script->stateAfter = tpm::GetState();
}

// Reads the script directly, so this question does not appear in the call log.
bool CIop::IsFilmUnitConnected() { return Script().filmUnitConnected; }
