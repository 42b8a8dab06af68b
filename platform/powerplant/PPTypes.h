// Basic types and numbers of the class library: message, command and class ids, array indexes,
// exception codes, and the messages and commands its classes send each other.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"

using MessageT = SInt32;
using CommandT = SInt32;
using ClassIDT = FourCharCode;
using PaneIDT = SInt32;
using ResIDT = SInt16;
using ArrayIndexT = SInt32;
using ExceptionCode = SInt32;

enum ETriState : UInt8 { triState_Off = 0, triState_Latent = 1, triState_On = 2 };

// Messages (broadcasts and attachments).
constexpr MessageT msg_Nothing = 0;
constexpr MessageT msg_AnyMessage = -2;  // an attachment made for it sees every message
constexpr MessageT msg_ControlClicked = 200;
constexpr MessageT msg_TabSelect = 201;  // "may this commander be reached by Tab?"
constexpr MessageT msg_BroadcasterDied = 202;
constexpr MessageT msg_OK = 900;      // a dialog's default button
constexpr MessageT msg_Cancel = 901;  // a dialog's cancel button
constexpr MessageT msg_Event = 810;      // every event, before it is dispatched
constexpr MessageT msg_DrawOrPrint = 811;
constexpr MessageT msg_Click = 812;
constexpr MessageT msg_AdjustCursor = 813;
constexpr MessageT msg_KeyPress = 814;
constexpr MessageT msg_CommandStatus = 815;
constexpr MessageT msg_PostAction = 816;
constexpr MessageT msg_FinishCreate = 817;

// Commands.
constexpr CommandT cmd_Nothing = 0;
constexpr CommandT cmd_About = 1;
constexpr CommandT cmd_New = 2;
constexpr CommandT cmd_Open = 3;
constexpr CommandT cmd_Close = 4;
constexpr CommandT cmd_Save = 5;
constexpr CommandT cmd_SaveAs = 6;
constexpr CommandT cmd_Revert = 7;
constexpr CommandT cmd_PageSetup = 8;
constexpr CommandT cmd_Print = 9;
constexpr CommandT cmd_PrintOne = 10;
constexpr CommandT cmd_Quit = 11;
constexpr CommandT cmd_Undo = 12;
constexpr CommandT cmd_Cut = 13;
constexpr CommandT cmd_Copy = 14;
constexpr CommandT cmd_Paste = 15;
constexpr CommandT cmd_Clear = 16;
constexpr CommandT cmd_SelectAll = 17;

// The class library's own exception codes.
constexpr ExceptionCode err_NilPointer = 'nilP';
constexpr ExceptionCode err_AssertFailed = 'asrt';

constexpr ClassIDT kClassIDNone = 0;
