// Pictures: recording drawing as PICT version 2 data and playing it back.
#pragma once

#include "platform/quickdraw/QDTypes.h"

// Recording starts in the current port. With a custom putPicProc every byte after the picture's
// size and frame goes to that procedure and the handle keeps only those ten bytes. Pixel data
// can end on an odd count: QuickDraw puts the pad byte before the next opcode only when the
// handle's size field is odd, so a procedure either keeps that field up to date or aligns the
// next bytes itself.
PicHandle OpenCPicture(const OpenCPicParams* newHeader);
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
void KillPicture(PicHandle myPicture);
// Damaged or truncated data stops playback with QDError pictureDataErr.
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
PicHandle GetPicture(SInt16 pictureID);  // a 'PICT' resource from the resource chain
Rect* QDGetPictureBounds(PicHandle picH, Rect* outRect);
void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);

// Standard bottlenecks: a port's procedures start as these.
void SetStdCProcs(CQDProcs* procs);
void SetStdProcs(QDProcs* procs);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
             RgnHandle maskRgn);
void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);
void StdGetPic(void* dataPtr, SInt16 byteCount);
void StdPutPic(const void* dataPtr, SInt16 byteCount);
void StdOpcode(const Rect* fromRect, const Rect* toRect, UInt16 opcode, SInt16 version);

// UPPs are plain function pointers here.
inline QDPutPicUPP NewQDPutPicUPP(QDPutPicUPP p) { return p; }
inline void DisposeQDPutPicUPP(QDPutPicUPP) {}
inline QDGetPicUPP NewQDGetPicUPP(QDGetPicUPP p) { return p; }
inline void DisposeQDGetPicUPP(QDGetPicUPP) {}
inline QDBitsUPP NewQDBitsUPP(QDBitsUPP p) { return p; }
inline void DisposeQDBitsUPP(QDBitsUPP) {}
inline QDTextUPP NewQDTextUPP(QDTextUPP p) { return p; }
inline void DisposeQDTextUPP(QDTextUPP) {}
inline QDRectUPP NewQDRectUPP(QDRectUPP p) { return p; }
inline void DisposeQDRectUPP(QDRectUPP) {}
inline QDCommentUPP NewQDCommentUPP(QDCommentUPP p) { return p; }
inline void DisposeQDCommentUPP(QDCommentUPP) {}
