// The toolkit's services the source controller uses, until the window toolkit is built: no
// window groups, no click tracking, an icon registry that only records itself, an edit-field
// attachment that lets its host handle everything, nothing to free.
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"

CIconDB* CIconDB::sIconDB = nullptr;

CIconDB::CIconDB(UInt32 creator, SInt16 resourceFile) : m_creator(creator), m_resourceFile(resourceFile)
{
    sIconDB = this;
}

CIconDB::~CIconDB()
{
    if (sIconDB == this)
        sIconDB = nullptr;
}

void CIconDB::RegisterIcons(SInt32, const SInt32*) {}

CLVEditConfirmAttachment::CLVEditConfirmAttachment(MessageT message, unsigned char executeHost)
    : LAttachment(message, executeHost != 0)
{
}

void CLVEditConfirmAttachment::ExecuteSelf(MessageT, void*) { SetExecuteHost(true); }

void CLVWindow::Initialize() {}
void CLVWindow::Terminate() {}
bool CLVWindow::IsClickContent() { return false; }

void ULVDrawingUtils::Terminate() {}
