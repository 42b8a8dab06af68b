#include "framework/twain/CIop.h"

CIop* CIop::sIop = nullptr;

CIop::CIop(CIopNotifyProc notify) : m_notify(notify)
{
    sIop = this;
}

CIop::~CIop()
{
    if (sIop == this)
        sIop = nullptr;
}
