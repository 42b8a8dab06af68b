// Names of TWAIN codes for messages a person reads ("TWCC_SEQERROR", "ICAP_XRESOLUTION").
// Codes without a name come back as hexadecimal ("0x8417").
#pragma once

#include "platform/twain/TWAIN.h"

#include <string>

std::string TwainReturnCodeName(TW_UINT16 code);
std::string TwainConditionCodeName(TW_UINT16 code);
std::string TwainDataGroupName(TW_UINT32 group);
std::string TwainDataArgName(TW_UINT16 dat);
std::string TwainMessageName(TW_UINT16 msg);
std::string TwainCapabilityName(TW_UINT16 cap);
std::string TwainItemTypeName(TW_UINT16 type);
std::string TwainContainerName(TW_UINT16 conType);
// "DG_CONTROL / DAT_IDENTITY / MSG_OPENDS"
std::string TwainTripletName(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg);

// The capability id for a name ("ICAP_XRESOLUTION" or "0x1118"); false when unknown.
bool TwainCapabilityFromName(const std::string& name, TW_UINT16& cap);
