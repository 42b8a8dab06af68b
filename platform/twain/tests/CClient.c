/* A TWAIN application written in C, with its own declarations of the records and of the Mac
 * calls it uses, as a client built from the standard's header and the Mac's interfaces has them.
 * It reads a capability container the source made, and hands the source one it made itself:
 * both sides must use one Memory Manager, reached by the calls' C names. */
#include "CClient.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* A handle is the address of a master pointer, so the block itself is reached with one more
   dereference, as in *cap.hContainer below. */
typedef char** Handle;
typedef int32_t Size;
typedef int16_t OSErr;

Handle NewHandle(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void HLock(Handle h);
void HUnlock(Handle h);
OSErr MemError(void);

typedef struct {
    uint16_t MajorNum, MinorNum, Language, Country;
    unsigned char Info[34];
} TW_VERSION;

typedef struct {
    uint32_t Id;
    TW_VERSION Version;
    uint16_t ProtocolMajor, ProtocolMinor;
    uint32_t SupportedGroups;
    unsigned char Manufacturer[34], ProductFamily[34], ProductName[34];
} TW_IDENTITY;

typedef struct {
    uint16_t Cap;
    uint16_t ConType;
    Handle hContainer;
} TW_CAPABILITY;

typedef struct {
    uint16_t ItemType;
    uint32_t Item;
} TW_ONEVALUE;

typedef struct {
    uint16_t ItemType;
    uint32_t NumItems, CurrentIndex, DefaultIndex;
    uint8_t ItemList[1];
} TW_ENUMERATION;

/* The members end at 158 bytes: 4 for Id, 42 for Version, 4 for the protocol numbers, 2 of
   padding, 4 for the groups and 102 for the three strings. Alignment to 4 rounds that up to 160. */
_Static_assert(sizeof(TW_IDENTITY) == 160, "TW_IDENTITY as the manager lays it out");
_Static_assert(offsetof(TW_CAPABILITY, hContainer) == 8, "TW_CAPABILITY on a 64-bit host");
/* ItemType takes 2 bytes and 2 of padding, and the three 32-bit fields take 12, so the items start
   at byte 16. */
_Static_assert(offsetof(TW_ENUMERATION, ItemList) == 16, "TW_ENUMERATION item list");

uint16_t DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, uint32_t DG, uint16_t DAT, uint16_t MSG,
                   void* data);

enum { DG_CONTROL = 1, DG_IMAGE = 2 };
enum { DAT_CAPABILITY = 1, DAT_IDENTITY = 3, DAT_PARENT = 4 };
enum {
    MSG_GET = 1, MSG_SET = 6,
    MSG_OPENDSM = 0x301, MSG_CLOSEDSM = 0x302, MSG_OPENDS = 0x401, MSG_CLOSEDS = 0x402
};
enum { TWRC_SUCCESS = 0, TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWTY_UINT16 = 4 };
enum { ICAP_PIXELTYPE = 0x0101, TWPT_GRAY = 1, TWPT_RGB = 2 };

/* Writes a length byte and then the characters, with no terminator: "C Client" gives 8 and eight
   bytes. The identity strings hold 34 bytes, so text may have at most 33 characters. */
static void SetPascal(unsigned char* field, const char* text)
{
    size_t length = strlen(text);
    field[0] = (unsigned char)length;
    memcpy(field + 1, text, length);
}

/* Returns 0 so that a caller can report and fail in one return statement. snprintf cuts the text
   to capacity. */
static int Failed(char* message, size_t capacity, const char* what)
{
    snprintf(message, capacity, "%s", what);
    return 0;
}

/* The current pixel type from the enumeration the source hands back, read under a lock. */
static int ReadPixelTypes(TW_IDENTITY* app, TW_IDENTITY* source, uint16_t* current,
                          char* message, size_t capacity)
{
    TW_CAPABILITY cap = {ICAP_PIXELTYPE, 0, NULL};
    if (DSM_Entry(app, source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS)
        return Failed(message, capacity, "MSG_GET of ICAP_PIXELTYPE failed");
    if (cap.ConType != TWON_ENUMERATION || cap.hContainer == NULL)
        return Failed(message, capacity, "ICAP_PIXELTYPE came back without an enumeration");
    /* From here on the container belongs to this function, and both outcomes below pass through
       the one DisposeHandle. */
    Size size = GetHandleSize(cap.hContainer);
    HLock(cap.hContainer);
    const TW_ENUMERATION* list = (const TW_ENUMERATION*)*cap.hContainer;
    /* The index must lie inside the list and the whole list inside the handle: three 16-bit items
       need 16 + 6 = 22 bytes. The result is kept rather than returned, because the handle still
       has to be unlocked and disposed of. */
    int sound = list->ItemType == TWTY_UINT16 && list->NumItems > 0 &&
                list->CurrentIndex < list->NumItems &&
                (size_t)size >= offsetof(TW_ENUMERATION, ItemList) + 2 * (size_t)list->NumItems;
    /* ItemList is declared as bytes, so the index is doubled: CurrentIndex 1 reads the two bytes
       at offset 2. When the check fails, current keeps the caller's value. */
    if (sound)
        memcpy(current, list->ItemList + 2 * list->CurrentIndex, sizeof *current);
    HUnlock(cap.hContainer);
    DisposeHandle(cap.hContainer);
    /* MemError tells of the latest Memory Manager call, so it has to be asked before any other one
       is made. */
    if (MemError() != 0)
        return Failed(message, capacity, "DisposeHandle of the source's container failed");
    return sound ? 1 : Failed(message, capacity, "the enumeration does not fit its handle");
}

static int SetPixelType(TW_IDENTITY* app, TW_IDENTITY* source, uint16_t type, char* message,
                        size_t capacity)
{
    /* The application makes this container and keeps it: the source reads it during MSG_SET, and
       it is disposed of here whatever the answer. */
    TW_CAPABILITY cap = {ICAP_PIXELTYPE, TWON_ONEVALUE, NewHandle(sizeof(TW_ONEVALUE))};
    if (cap.hContainer == NULL || GetHandleSize(cap.hContainer) != sizeof(TW_ONEVALUE))
        return Failed(message, capacity, "NewHandle gave no container");
    TW_ONEVALUE* one = (TW_ONEVALUE*)*cap.hContainer;
    one->ItemType = TWTY_UINT16;
    one->Item = type;
    uint16_t rc = DSM_Entry(app, source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    DisposeHandle(cap.hContainer);
    return rc == TWRC_SUCCESS ? 1 : Failed(message, capacity, "MSG_SET of ICAP_PIXELTYPE failed");
}

/* Once MSG_OPENDSM has succeeded there is no early return, so each later failure still reaches the
   closing calls at the end. */
int RunCClient(const char* sourceName, char* message, size_t capacity)
{
    TW_IDENTITY app;
    TW_IDENTITY source;
    memset(&app, 0, sizeof app);
    memset(&source, 0, sizeof source);
    SetPascal(app.ProductName, "C Client");
    app.ProtocolMajor = 1;
    app.ProtocolMinor = 9;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetPascal(source.ProductName, sourceName);

    if (DSM_Entry(&app, NULL, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, NULL) != TWRC_SUCCESS)
        return Failed(message, capacity, "MSG_OPENDSM failed");
    /* opened and ok are kept apart: a failed check clears ok, but the source must still be closed
       if it was opened. */
    const int opened =
        DSM_Entry(&app, NULL, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS;
    int ok = opened ? 1 : Failed(message, capacity, "MSG_OPENDS failed");

    uint16_t before = 0xFFFF;
    uint16_t after = 0xFFFF;
    const uint16_t wanted = TWPT_GRAY;
    /* The chain stops at the first failure, so message holds the text of that step. */
    if (ok)
        ok = ReadPixelTypes(&app, &source, &before, message, capacity) &&
             SetPixelType(&app, &source, before == wanted ? TWPT_RGB : wanted, message, capacity) &&
             ReadPixelTypes(&app, &source, &after, message, capacity);
    /* The value set differs from the one read first: gray (1) turns into RGB (2), and anything
       else turns into gray. A source that ignored MSG_SET would therefore be noticed here. */
    if (ok && after != (before == wanted ? TWPT_RGB : wanted))
        ok = Failed(message, capacity, "the pixel type set through the client's handle did not hold");

    /* The source goes first, since the manager refuses to close while the application has one
       open. */
    if (opened)
        DSM_Entry(&app, NULL, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    DSM_Entry(&app, NULL, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, NULL);
    return ok;
}
