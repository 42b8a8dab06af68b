/*
 * Passes the map number StBundleRes publishes to a StCurResFile that it owns until destruction.
 */
#include "framework/engine/StCurResAndSetLVResFile.h"

#include "framework/engine/StBundleRes.h"
#include "platform/powerplant/UResourceMgr.h"

StCurResAndSetLVResFile::StCurResAndSetLVResFile()
    : m_curResFile(std::make_unique<StCurResFile>(StBundleRes::GetBundleRes(nullptr)))
{
}

// Defaulted here because unique_ptr needs StCurResFile complete to delete it.
StCurResAndSetLVResFile::~StCurResAndSetLVResFile() = default;
