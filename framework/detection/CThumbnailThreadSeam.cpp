// The thumbnail thread until its passes are built: it is made and deleted as the real one is,
// and a pass started on it ends at once without a frame.
#include "framework/detection/CThumbnailThread.h"

CThumbnailThread::CThumbnailThread(UInt32 inOptions, UInt32 inStackSize) : CThread(inOptions, inStackSize) {}

CThumbnailThread::~CThumbnailThread() = default;

void* CThumbnailThread::Run() { return nullptr; }
