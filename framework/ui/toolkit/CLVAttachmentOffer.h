// Offers an event to every attachment of a host, in list order. The class library's
// ExecuteAttachments stops at the first attachment that answers false; the driver's attachments
// (edit confirmation, help tags, command keys) each need to see every click and null event, so
// here all of them are asked and the event is swallowed when any of them said so.
#pragma once

#include "platform/powerplant/PPTypes.h"

class LAttachable;

// True when every attachment let the host go on (no attachment swallowed the message).
bool OfferToEveryAttachment(LAttachable* inHost, MessageT inMessage, void* ioParam);
