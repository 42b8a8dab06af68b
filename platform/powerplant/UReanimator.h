// Objects made from streams of tagged records ('PPob' resources): each object is a class id
// and its data, made through the class table; a sub-list ('begs' ... 'ends') follows the
// object it belongs to. While a sub-list is read, its object is the default view (panes go
// inside it), the default commander (commanders go below it) and the default attachable
// (attachments attach to it). A damaged stream throws and deletes everything it had made.
//
// Stream layout: a 16-bit version (2) in a resource, then tags (32-bit each):
//   'objd' length (32-bit, counting the class id) class id, the object's data
//   'begs' / 'ends'   sub-list of the object before
//   'user' class id   the next object's base class, for layout editors (ignored)
//   'dopl' class id   make the next object as this class when it is registered
//   'comm' length, bytes   a comment
//   'end.'            end of the stream (at the top level only)
#pragma once

#include "platform/powerplant/PPTypes.h"

class LAttachable;
class LCommander;
class LListener;
class LStream;
class LView;

constexpr ResType ResType_PPob = 'PPob';
constexpr ResType ResType_IDList = 'RidL';
constexpr SInt16 kPPobVersion = 2;

enum : SInt32 {
    tag_ObjectData = 'objd',
    tag_BeginSubs = 'begs',
    tag_EndSubs = 'ends',
    tag_UserObject = 'user',
    tag_ClassAlias = 'dopl',
    tag_Comment = 'comm',
    tag_End = 'end.',
};

// Thrown for a class id the class table does not know.
constexpr ExceptionCode err_UnknownClassID = 'clas';
// Thrown for an unknown tag, a sub-list without its object or its end, or a bad version.
constexpr ExceptionCode err_BadObjectStream = 'bdOS';

// Keeps the default view, commander and attachable for the scope; puts them back after.
class StReanimatorDefaults {
public:
    StReanimatorDefaults();
    ~StReanimatorDefaults();
    StReanimatorDefaults(const StReanimatorDefaults&) = delete;
    StReanimatorDefaults& operator=(const StReanimatorDefaults&) = delete;

private:
    LView* m_view;
    LCommander* m_commander;
    LAttachable* m_attachable;
};

class UReanimator {
public:
    // The first object of the resource's stream. Throws resNotFound for a missing resource,
    // readErr for data that ends early, err_UnknownClassID and err_BadObjectStream.
    static void* ReadObjects(ResType inResType, ResIDT inResID);
    // The same for a stream without the version word.
    static void* ObjectsFromStream(LStream* inStream);
    // The first object as a T; when it is something else everything made is deleted and
    // err_NilPointer thrown.
    template <class T> static T* ReadObjects(ResType inResType, ResIDT inResID)
    {
        return static_cast<T*>(ReadObjectsAs(inResType, inResID, &CastTo<T>));
    }

    // A view from a 'PPob' resource inside inSuperView, its commanders below inSuperCommander,
    // finished (FinishCreate). The defaults are as before afterwards.
    static LView* CreateView(ResIDT inViewID, LView* inSuperView, LCommander* inSuperCommander);

    // Adds the listener to each pane of the 'RidL' list found in the container that is a
    // broadcaster (controls are). A missing list throws resNotFound, a short one readErr
    // (nothing linked); ids not found are signalled and skipped.
    static void LinkListenerToBroadcasters(LListener* inListener, LView* inContainer,
                                           ResIDT inResListID);
    static void LinkListenerToControls(LListener* inListener, LView* inContainer,
                                       ResIDT inResListID);

private:
    using CastFunc = void* (*)(LAttachable* inObject);
    template <class T> static void* CastTo(LAttachable* inObject)
    {
        return dynamic_cast<T*>(inObject);
    }
    static void* ReadObjectsAs(ResType inResType, ResIDT inResID, CastFunc inCast);
};
