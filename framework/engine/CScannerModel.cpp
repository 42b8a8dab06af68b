/*
 * Gives the scanner class's shared selection flag its storage, initially 0.
 */
#include "framework/engine/CScanner.h"

UInt8 CScanner::sIs2ndScannerSelected = 0;
