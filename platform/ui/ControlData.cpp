// Control data tags: what each kind keeps beyond its value, read and written through
// SetControlData/GetControlData with the sizes of the records.
#include "platform/ui/UIInternal.h"

#include "platform/core/MacMemory.h"

#include <cstring>

namespace {

// Narrows a tag to one kind inside a case that several kinds share.
bool IsKind(ControlRef c, OSType k) { return c->kind.kind == k; }

// The type of the argument sets the size reported and copied, which is why callers cast: a bool
// goes out as a Boolean and a sum of integers as an SInt16.
template <typename T>
OSErr Put(const T& value, Size bufferSize, void* buffer, Size* actualSize)
{
    // Set before the checks, so a caller whose buffer is too small still learns the size needed:
    // an SInt16 with a buffer of 1 byte gives 2 here and then errDataSizeMismatch.
    if (actualSize)
        *actualSize = sizeof(T);
    if (!buffer)
        return noErr;  // a size query
    // sizeof is made signed for the comparison; otherwise a negative bufferSize would turn into a
    // huge unsigned number and pass. A larger buffer is accepted and its remaining bytes are left
    // alone.
    if (bufferSize < Size(sizeof(T)))
        return errDataSizeMismatch;
    std::memcpy(buffer, &value, sizeof(T));
    return noErr;
}

// On a wrong size or null data the target keeps its old value, so callers may hand over a
// control's field directly.
template <typename T>
OSErr Take(T& into, Size size, const void* data)
{
    // The size has to match exactly, while Put accepts a larger buffer.
    if (size != Size(sizeof(T)) || !data)
        return errDataSizeMismatch;
    std::memcpy(&into, data, sizeof(T));
    return noErr;
}

// Draws at once. A control without a window or one that is hidden is skipped, and its new data
// shows when it is next drawn.
void Refresh(ControlRef c)
{
    if (c->window && IsControlVisible(c))
        Draw1Control(c);
}

// The tags every kind answers; errDataNotSupported when the tag is not one of them.
OSErr Data(ControlRef c, ControlPartCode part, ResType tag, bool set, Size size, const void* in, Size bufferSize,
           void* out, Size* actual)
{
    // Handled before the switch, so a kind can't give this tag another meaning.
    if (tag == kControlFontStyleTag) {
        if (set) {
            // Read into a local record first, so a wrong size is refused before the control's
            // style is touched.
            ControlFontStyleRec style{};
            if (OSErr err = Take(style, size, in); err != noErr)
                return err;
            return SetControlFontStyle(c, &style);
        }
        return Put(c->fontStyle, bufferSize, out, actual);
    }
    // A write is not taken here, since the switch below and the meaning of the control's other
    // fields depend on the kind.
    if (tag == kControlKindTag && !set)
        return Put(c->kind, bufferSize, out, actual);

    // In each case a return finishes the request, while a break means the kind didn't handle it
    // and sends the tag on to the passive list.
    switch (c->kind.kind) {
    case kControlKindTabs: {
        if (tag == kControlTabInfoTag) {
            // Parts count from 1. With three tabs, part 4 is ignored on a write, which returns
            // noErr, but gives errInvalidPartCode on a read. Testing for less than 1 first keeps a
            // negative part from becoming a large size_t.
            if (part < 1 || size_t(part) > c->tabs.size())
                return set ? OSErr(noErr) : OSErr(errInvalidPartCode);
            auto& tab = c->tabs[size_t(part - 1)];
            if (set) {
                // Data longer than the record is accepted and the excess ignored, unlike Take,
                // which wants the exact size.
                if (size < Size(sizeof(ControlTabInfoRec)) || !in)
                    return errDataSizeMismatch;
                ControlTabInfoRec rec{};
                std::memcpy(&rec, in, sizeof rec);
                // The name is a Pascal string and is kept with its length byte: a name of 3
                // characters copies 4 bytes, an empty one just the length byte.
                tab.name.assign(rec.name, rec.name + rec.name[0] + 1);
                tab.iconSuiteID = rec.iconSuiteID;
                Refresh(c);
                return noErr;
            }
            // Zeroed first, so the bytes after a short name go out as zeros and not as leftovers
            // from the stack.
            ControlTabInfoRec rec{};
            rec.version = kControlTabInfoVersionZero;
            rec.iconSuiteID = tab.iconSuiteID;
            // The stored name begins with its length byte, so copying it whole gives back a Pascal
            // string.
            std::memcpy(rec.name, tab.name.data(), tab.name.size());
            return Put(rec, bufferSize, out, actual);
        }
        if (tag == kControlTabEnabledFlagTag) {
            if (part < 1 || size_t(part) > c->tabs.size())
                return set ? OSErr(noErr) : OSErr(errInvalidPartCode);
            auto& tab = c->tabs[size_t(part - 1)];
            if (set) {
                Boolean on = 0;
                if (OSErr err = Take(on, size, in); err != noErr)
                    return err;
                // A nonzero byte of whatever value counts as true, and a read answers with 0 or 1.
                tab.enabled = on != 0;
                Refresh(c);
                return noErr;
            }
            return Put(Boolean(tab.enabled), bufferSize, out, actual);
        }
        // Worked out at the time of the request and not stored, so it can be read but not set.
        if (tag == kControlTabContentRectTag && !set)
            return Put(ui::TabContentRect(c), bufferSize, out, actual);
        break;
    }
    case kControlKindBevelButton:
    case kControlKindIcon:
    case kControlKindImageWell: {
        // One content record serves all three kinds.
        if (tag == 'cont') {
            if (set) {
                ControlButtonContentInfo info{};
                // As with tab info, longer data is accepted and cut to the record; shorter data
                // leaves the content unchanged.
                if (size < Size(sizeof info) || !in)
                    return errDataSizeMismatch;
                std::memcpy(&info, in, sizeof info);
                c->content = info;
                Refresh(c);
                return noErr;
            }
            return Put(c->content, bufferSize, out, actual);
        }
        if (tag == kControlBevelButtonGraphicAlignTag && IsKind(c, kControlKindBevelButton)) {
            if (set) {
                if (OSErr err = Take(c->graphicAlignment, size, in); err != noErr)
                    return err;
                Refresh(c);
                return noErr;
            }
            return Put(c->graphicAlignment, bufferSize, out, actual);
        }
        // Either tag works for all three kinds, since both reach the same field.
        if (tag == kControlBevelButtonTransformTag || tag == kControlIconTransformTag) {
            if (set) {
                if (OSErr err = Take(c->transform, size, in); err != noErr)
                    return err;
                Refresh(c);
                return noErr;
            }
            return Put(c->transform, bufferSize, out, actual);
        }
        if (IsKind(c, kControlKindBevelButton)) {
            if (tag == kControlBevelButtonMenuHandleTag) {
                if (set) {
                    // The data is the address of a MenuRef variable, not the menu itself, so the
                    // size must be that of the reference.
                    MenuRef m = nullptr;
                    if (OSErr err = Take(m, size, in); err != noErr)
                        return err;
                    SetControlPopupMenuHandle(c, m);
                    return noErr;
                }
                return Put(c->menu, bufferSize, out, actual);
            }
            // Setting just this tag marks the menu as owned. Reading the menu back goes through
            // the menu handle tag above.
            if (tag == kControlBevelButtonOwnedMenuRefTag && set) {
                MenuRef m = nullptr;
                if (OSErr err = Take(m, size, in); err != noErr)
                    return err;
                SetControlPopupMenuHandle(c, m);
                // Set after the new menu is in place, so the flag describes that menu; a null menu
                // is not owned.
                c->ownsMenu = m != nullptr;
                return noErr;
            }
            if (tag == kControlBevelButtonMenuValueTag) {
                if (set) {
                    SInt16 v = 0;
                    if (OSErr err = Take(v, size, in); err != noErr)
                        return err;
                    c->menuValue = v;
                    return noErr;
                }
                return Put(c->menuValue, bufferSize, out, actual);
            }
            // The break leaves the switch for the passive list. A tag named here must also stand
            // in kPassive, or it ends in errDataNotSupported.
            if (tag == kControlBevelButtonTextAlignTag || tag == kControlBevelButtonTextPlaceTag ||
                tag == kControlBevelButtonTextOffsetTag || tag == kControlBevelButtonGraphicOffsetTag ||
                tag == kControlBevelButtonKindTag)
                break;  // kept as passive data below
        }
        // Uses the same field as the bevel button's graphic alignment.
        if (tag == kControlIconAlignmentTag && IsKind(c, kControlKindIcon)) {
            if (set)
                return Take(c->graphicAlignment, size, in);
            return Put(c->graphicAlignment, bufferSize, out, actual);
        }
        break;
    }
    case kControlKindPopupButton: {
        if (tag == kControlPopupButtonMenuHandleTag || tag == kControlPopupButtonOwnedMenuRefTag) {
            if (set) {
                MenuRef m = nullptr;
                if (OSErr err = Take(m, size, in); err != noErr)
                    return err;
                SetControlPopupMenuHandle(c, m);
                // The comparison binds before the &&: the control owns the menu when it came with
                // the owned tag and is not null. Setting a menu with the plain handle tag clears
                // ownership.
                c->ownsMenu = tag == kControlPopupButtonOwnedMenuRefTag && m;
                return noErr;
            }
            return Put(c->menu, bufferSize, out, actual);
        }
        if (tag == kControlPopupButtonMenuIDTag) {
            if (set) {
                SInt16 id = 0;
                if (OSErr err = Take(id, size, in); err != noErr)
                    return err;
                // The ID is kept even when no menu is found for it; in that case the control's
                // present menu stays.
                c->menuID = id;
                if (MenuRef m = GetMenuHandle(id))
                    SetControlPopupMenuHandle(c, m);
                return noErr;
            }
            return Put(c->menuID, bufferSize, out, actual);
        }
        if (tag == kControlPopupButtonCheckCurrentTag) {
            if (set) {
                Boolean b = 0;
                if (OSErr err = Take(b, size, in); err != noErr)
                    return err;
                c->checkCurrent = b != 0;
                return noErr;
            }
            return Put(Boolean(c->checkCurrent), bufferSize, out, actual);
        }
        break;
    }
    case kControlKindEditText: {
        TEHandle te = c->te;
        if (tag == kControlEditTextTextTag || tag == kControlEditTextPasswordTag) {
            if (set) {
                // A size of 0 may come with null data and sets an empty text.
                if (size < 0 || (size && !in))
                    return paramErr;
                TESetText(in, SInt32(size), te);
                // 32767 is the most TextEdit's selection takes, so the whole of the new text ends
                // up selected, ready to be typed over.
                TESetSelect(0, 32767, te);
                Refresh(c);
                return noErr;
            }
            // The size reported is that of the whole text, not of the part copied: 40 characters
            // read into a 10-byte buffer copy 10, report 40 and return noErr. Compare the two to
            // notice a cut.
            Size n = (**te).teLength;
            if (actual)
                *actual = n;
            if (!out)
                return noErr;
            std::memcpy(out, *(**te).hText, size_t(std::min(n, bufferSize)));
            return noErr;
        }
        // The caller gets the handle to the control's own text record, so changes made through it
        // affect the control without passing Refresh.
        if (tag == kControlEditTextTEHandleTag && !set)
            return Put(te, bufferSize, out, actual);
        if (tag == kControlEditTextSelectionTag) {
            if (set) {
                ControlEditTextSelectionRec sel{};
                if (OSErr err = Take(sel, size, in); err != noErr)
                    return err;
                TESetSelect(sel.selStart, sel.selEnd, te);
                Refresh(c);
                return noErr;
            }
            return Put(ControlEditTextSelectionRec{(**te).selStart, (**te).selEnd}, bufferSize, out, actual);
        }
        if (tag == kControlEditTextLockedTag) {
            if (set) {
                Boolean b = 0;
                if (OSErr err = Take(b, size, in); err != noErr)
                    return err;
                c->locked = b != 0;
                return noErr;
            }
            return Put(Boolean(c->locked), bufferSize, out, actual);
        }
        if (tag == kControlKeyFilterTag) {
            if (set)
                return Take(c->keyFilter, size, in);
            return Put(c->keyFilter, bufferSize, out, actual);
        }
        break;
    }
    case kControlKindStaticText: {
        if (tag == kControlStaticTextTextTag) {
            // Kept under part 0 whichever part the caller names. The lookup creates a missing
            // entry, so reading a text that was never set gives length 0 and noErr.
            auto& text = c->extraData[{0, 'text'}];
            if (set) {
                if (size < 0 || (size && !in))
                    return paramErr;
                auto* p = static_cast<const UInt8*>(in);
                text.assign(p, p + size);
                Refresh(c);
                return noErr;
            }
            // As with edit text, this is the full length even when the buffer holds less.
            if (actual)
                *actual = Size(text.size());
            // An empty text has no bytes to copy (and may have no storage at all).
            if (out && !text.empty())
                std::memcpy(out, text.data(), std::min(text.size(), size_t(std::max<Size>(bufferSize, 0))));
            return noErr;
        }
        if (tag == kControlStaticTextTextHeightTag && !set) {
            FontInfo fi{};
            // GetFontInfo measures the current port's font, so the port, the font and the size
            // have to be set before it, in that order.
            ui::PortSetter setter(GetWindowPort(c->window));
            TextFont(systemFont);
            TextSize(12);
            GetFontInfo(&fi);
            // The height of one line, not of the wrapped text: an ascent of 12, a descent of 3 and
            // leading of 1 give 16.
            return Put(SInt16(fi.ascent + fi.descent + fi.leading), bufferSize, out, actual);
        }
        break;
    }
    case kControlKindProgressBar: {
        if (tag == kControlProgressBarIndeterminateTag || tag == kControlProgressBarAnimatingTag) {
            // A reference to the chosen field, so one body reads and writes either flag.
            bool& flag = tag == kControlProgressBarIndeterminateTag ? c->indeterminate : c->animating;
            if (set) {
                Boolean b = 0;
                if (OSErr err = Take(b, size, in); err != noErr)
                    return err;
                flag = b != 0;
                Refresh(c);
                return noErr;
            }
            return Put(Boolean(flag), bufferSize, out, actual);
        }
        break;
    }
    case kControlKindLittleArrows: {
        if (tag == kControlLittleArrowsIncrementValueTag) {
            if (set)
                return Take(c->increment, size, in);
            return Put(c->increment, bufferSize, out, actual);
        }
        break;
    }
    case kControlKindUserPane: {
        if (tag == kControlUserPaneDrawProcTag) {
            if (set)
                return Take(c->drawProc, size, in);
            return Put(c->drawProc, bufferSize, out, actual);
        }
        break;
    }
    default:
        break;
    }

    // Passive tags: kept as given, answered as kept.
    static const ResType kPassive[] = {
        kControlBevelButtonTextAlignTag, kControlBevelButtonTextPlaceTag, kControlBevelButtonTextOffsetTag,
        kControlBevelButtonGraphicOffsetTag, kControlBevelButtonKindTag, kControlStaticTextTruncTag, 'dflt',
        kControlSizeTag,
    };
    // At most one entry is acted on, since its branch returns on every path.
    for (ResType p : kPassive) {
        if (p != tag)
            continue;
        // The part belongs to the key, so the same tag set on two parts keeps two separate values.
        auto key = std::make_pair(part, tag);
        if (set) {
            if (size < 0 || (size && !in))
                return paramErr;
            auto* bytes = static_cast<const UInt8*>(in);
            // The length is stored with the bytes and not checked against the tag, so a caller
            // must read back the same type that was set.
            c->extraData[key].assign(bytes, bytes + size);
            Refresh(c);
            return noErr;
        }
        // find and not [], so a read doesn't create an entry. A passive tag that was never set
        // therefore answers errDataNotSupported.
        auto it = c->extraData.find(key);
        if (it == c->extraData.end())
            return errDataNotSupported;
        if (actual)
            *actual = Size(it->second.size());
        if (!out)
            return noErr;
        // Too small a buffer gets nothing, where the text tags copy what fits; the size needed has
        // already been reported.
        if (bufferSize < Size(it->second.size()))
            return errDataSizeMismatch;
        if (!it->second.empty())
            std::memcpy(out, it->second.data(), it->second.size());
        return noErr;
    }
    return errDataNotSupported;
}

}  // namespace

// A write needs no output, so the buffer and size arguments go to Data as null.
OSErr SetControlData(ControlRef c, ControlPartCode part, ResType tagName, Size size, const void* data)
{
    if (!ui::IsControl(c))
        return errUnknownControl;
    return Data(c, part, tagName, true, size, data, 0, nullptr, nullptr);
}

OSErr GetControlData(ControlRef c, ControlPartCode part, ResType tagName, Size bufferSize, void* buffer,
                     Size* actualSize)
{
    if (!ui::IsControl(c))
        return errUnknownControl;
    // Data takes a null buffer as a size query and would return noErr without copying, so it is
    // refused here. actualSize may be null.
    if (!buffer)
        return paramErr;
    return Data(c, part, tagName, false, 0, nullptr, bufferSize, buffer, actualSize);
}

// Runs a read without a buffer: Data reports the size and returns before copying, so the size
// comes from the same code as the data itself.
OSErr GetControlDataSize(ControlRef c, ControlPartCode part, ResType tagName, Size* maxSize)
{
    if (!ui::IsControl(c))
        return errUnknownControl;
    if (!maxSize)
        return paramErr;
    return Data(c, part, tagName, false, 0, nullptr, 0, nullptr, maxSize);
}
