/*
 * Builds object hierarchies from tagged streams and links listeners to broadcasters named in an id
 * list. ReadTags makes each object through the registrar, and the class library's default view,
 * commander and attachable tell a new object where it belongs, so they are switched on entering a
 * sub-list and put back on leaving it. Everything made is also kept in a list, which lets an error
 * delete it all. The first object made is the one handed to the caller.
 */
#include "platform/powerplant/UReanimator.h"

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LDataStream.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UResourceMgr.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/resources/MacResources.h"

#include <vector>

namespace {

// The class id travels with the untyped pointer because the registrar needs it to delete the
// object or view it as an attachable.
struct Made {
    ClassIDT classID;
    void* object;
};

LAttachable* AsAttachable(const Made& inMade)
{
    return URegistrar::AsAttachable(inMade.classID, inMade.object);
}

// Later objects belong to earlier ones (sub-panes to views, attachments to hosts,
// sub-commanders to commanders), so going backwards deletes each object once.
void DeleteMade(std::vector<Made>& ioMade)
{
    while (!ioMade.empty()) {
        const Made last = ioMade.back();
        ioMade.pop_back();
        if (!URegistrar::DeleteObject(last.classID, last.object))
            SignalStringLiteral_("Reanimated object of a class without a delete function");
    }
}

SInt64 Remaining(const LStream& inStream)
{
    return inStream.GetLength64() - inStream.GetMarker64();
}

// The defaults that held before a sub-list.
struct Level {
    LView* view;
    LCommander* commander;
    LAttachable* attachable;
};

// Only the roles the owner has are replaced. A pane that is neither view nor commander leaves both
// of those defaults as they were, so its sub-objects still go to the nearest enclosing ones; the
// attachable default changes in every case.
void EnterSubList(const Made& inOwner)
{
    LAttachable* owner = AsAttachable(inOwner);
    if (auto* view = dynamic_cast<LView*>(owner))
        LPane::SetDefaultView(view);
    if (auto* commander = dynamic_cast<LCommander*>(owner))
        LCommander::SetDefaultCommander(commander);
    LAttachable::SetDefaultAttachable(owner);
}

void LeaveSubList(const Level& inLevel)
{
    LPane::SetDefaultView(inLevel.view);
    LCommander::SetDefaultCommander(inLevel.commander);
    LAttachable::SetDefaultAttachable(inLevel.attachable);
}

// Makes the objects of the stream into ioMade, up to the 'end.' tag.
void ReadTags(LStream& inStream, std::vector<Made>& ioMade)
{
    std::vector<Level> levels;
    constexpr size_t kNone = size_t(-1);
    size_t current = kNone;  // the last object of the sub-list being read
    // Class id to use for the next object instead of its own; 0 means none.
    ClassIDT alias = 0;
    for (;;) {
        SInt32 tag = 0;
        inStream >> tag;
        switch (tag) {
        case tag_ObjectData: {
            SInt32 length = 0;
            inStream >> length;
            // The length covers the class id as well as the object's data, so a length of just the
            // id's size is an object without data. Checking against the bytes left also comes
            // before the buffer is allocated, so a wild length cannot ask for a huge one.
            if (length < SInt32(sizeof(ClassIDT)) || length > Remaining(inStream))
                Throw_(readErr);
            // The object reads only its own bytes: data cut short throws rather than reading on
            // into the tags that follow.
            std::vector<char> data(size_t(length), 0);
            inStream.ReadBlock(data.data(), length);
            ClassIDT classID = 0;
            // The id is stored high byte first: bytes 0x12, 0x34 build 0x12 and then 0x1234,
            // whatever the machine's byte order.
            for (size_t i = 0; i < sizeof classID; ++i)
                classID = (classID << 8) | UInt8(data[i]);
            // An alias that is not registered is passed over and the object's own id stands.
            // Either way it is cleared, so it counts for one object only.
            if (alias != 0 && URegistrar::ClassIsRegistered(alias))
                classID = alias;
            alias = 0;
            if (!URegistrar::ClassIsRegistered(classID))
                Throw_(err_UnknownClassID);
            LDataStream objectData(data.data() + sizeof classID, length - SInt32(sizeof classID));
            void* object = URegistrar::CreateObject(classID, &objectData);
            ThrowIfNil_(object);
            ioMade.push_back(Made{classID, object});
            // An index rather than a pointer, since the vector may move its entries as it grows.
            current = ioMade.size() - 1;
            break;
        }
        case tag_BeginSubs:
            // True at the start of the stream, right after another sub-list opens and right after
            // one ends: there is no object to own the list.
            if (current == kNone)
                Throw_(err_BadObjectStream);
            levels.push_back(Level{LPane::GetDefaultView(), LCommander::GetDefaultCommander(),
                                   LAttachable::GetDefaultAttachable()});
            EnterSubList(ioMade[current]);
            // The new list has no object yet, so it cannot open a sub-list before making one.
            current = kNone;
            break;
        case tag_EndSubs:
            if (levels.empty())
                Throw_(err_BadObjectStream);
            // A sub-list follows its object directly; none may follow its end.
            LeaveSubList(levels.back());
            levels.pop_back();
            current = kNone;
            break;
        case tag_End:
            // The end tag is accepted only at the outermost level, with each sub-list closed.
            if (!levels.empty())
                Throw_(err_BadObjectStream);
            return;
        case tag_UserObject: {
            ClassIDT baseClass = 0;
            // Read only to move past it; the object itself comes from the object data tag.
            inStream >> baseClass;
            break;
        }
        case tag_ClassAlias:
            inStream >> alias;
            break;
        case tag_Comment: {
            SInt32 length = 0;
            inStream >> length;
            // Checked before the marker moves; a length of 0 is a valid empty comment.
            if (length < 0 || length > Remaining(inStream))
                Throw_(readErr);
            inStream.SetMarker(length, streamFrom_Marker);
            break;
        }
        default:
            Throw_(err_BadObjectStream);
        }
    }
}

// The objects of the stream; on any error everything made is deleted and the error goes on.
void ReadStream(LStream& inStream, std::vector<Made>& outMade)
{
    // An exception inside nested sub-lists skips their LeaveSubList calls; this guard puts the
    // outer defaults back whatever the depth, after the objects made have been deleted.
    StReanimatorDefaults keepDefaults;
    try {
        ReadTags(inStream, outMade);
    } catch (...) {
        DeleteMade(outMade);
        throw;
    }
}

}  // namespace

StReanimatorDefaults::StReanimatorDefaults()
    : m_view(LPane::GetDefaultView()),
      m_commander(LCommander::GetDefaultCommander()),
      m_attachable(LAttachable::GetDefaultAttachable())
{
}

StReanimatorDefaults::~StReanimatorDefaults()
{
    LPane::SetDefaultView(m_view);
    LCommander::SetDefaultCommander(m_commander);
    LAttachable::SetDefaultAttachable(m_attachable);
}

void* UReanimator::ObjectsFromStream(LStream* inStream)
{
    ThrowIfNil_(inStream);
    std::vector<Made> made;
    ReadStream(*inStream, made);
    // The list goes away without deleting anything, so the objects now belong to the caller
    // through the first one. An empty stream answers null.
    return made.empty() ? nullptr : made.front().object;
}

void* UReanimator::ReadObjects(ResType inResType, ResIDT inResID)
{
    return ReadObjectsAs(inResType, inResID, nullptr);
}

void* UReanimator::ReadObjectsAs(ResType inResType, ResIDT inResID, CastFunc inCast)
{
    // The stream reads from a copy, so the resource can be let go before any object is made.
    std::vector<char> bytes;
    {
        StResource resource(inResType, inResID);
        Handle h = resource.Get();
        ThrowIfNil_(*h);
        bytes.assign(*h, *h + GetHandleSize(h));
    }
    LDataStream stream(bytes.data(), SInt32(bytes.size()));
    SInt16 version = 0;
    // The version comes before the first tag, so it must be read here; ReadTags expects to start
    // at a tag.
    stream >> version;
    if (version != kPPobVersion)
        Throw_(err_BadObjectStream);
    std::vector<Made> made;
    ReadStream(stream, made);
    if (made.empty())
        return nullptr;
    if (!inCast)
        return made.front().object;
    void* first = nullptr;
    // The cast starts from the attachable base because an untyped pointer cannot be checked. If
    // the first object is not attachable or not of the wanted type, all the objects are deleted
    // before the throw.
    if (LAttachable* attachable = AsAttachable(made.front()))
        first = inCast(attachable);
    if (!first) {
        DeleteMade(made);
        Throw_(err_NilPointer);
    }
    return first;
}

LView* UReanimator::CreateView(ResIDT inViewID, LView* inSuperView, LCommander* inSuperCommander)
{
    StReanimatorDefaults keepDefaults;
    LPane::SetDefaultView(inSuperView);
    LCommander::SetDefaultCommander(inSuperCommander);
    // Cleared so that the new view is not attached to a host left over from earlier work; the
    // guard above restores it.
    LAttachable::SetDefaultAttachable(nullptr);
    LView* view = ReadObjects<LView>(ResType_PPob, inViewID);
    ThrowIfNil_(view);
    try {
        // Runs once the whole hierarchy exists. If it throws, the view is deleted here, as the
        // caller never receives it.
        view->FinishCreate();
    } catch (...) {
        delete view;
        throw;
    }
    return view;
}

void UReanimator::LinkListenerToBroadcasters(LListener* inListener, LView* inContainer,
                                             ResIDT inResListID)
{
    ThrowIfNil_(inListener);
    ThrowIfNil_(inContainer);
    // The ids are gathered first, so the resource is no longer held while panes are searched and
    // listeners added.
    std::vector<PaneIDT> ids;
    {
        StResource list(ResType_IDList, inResListID);
        Handle h = list.Get();
        ThrowIfNil_(*h);
        const Size size = GetHandleSize(h);
        const auto* p = reinterpret_cast<const UInt8*>(*h);
        if (size < 2)
            Throw_(readErr);
        const SInt32 count = SInt16((p[0] << 8) | p[1]);
        // Two bytes of count, then four per id: a count of 3 needs 14 bytes. Spare bytes at the
        // end are allowed, and a count of 0 links nothing.
        if (count < 0 || size < 2 + Size(count) * 4)
            Throw_(readErr);
        for (SInt32 i = 0; i < count; ++i) {
            const UInt8* at = p + 2 + 4 * i;
            ids.push_back(PaneIDT((UInt32(at[0]) << 24) | (UInt32(at[1]) << 16) | (UInt32(at[2]) << 8) | at[3]));
        }
    }
    for (PaneIDT id : ids) {
        // A pane that is not found and one that is no broadcaster both give null here; either is
        // signalled and the remaining ids are still linked.
        auto* broadcaster = dynamic_cast<LBroadcaster*>(inContainer->FindPaneByID(id));
        if (broadcaster)
            broadcaster->AddListener(inListener);
        else
            SignalStringLiteral_("RidL names a pane that is not a broadcaster in the view");
    }
}

void UReanimator::LinkListenerToControls(LListener* inListener, LView* inContainer,
                                         ResIDT inResListID)
{
    LinkListenerToBroadcasters(inListener, inContainer, inResListID);
}
