// Rectangles and points of the driver outside QuickDraw's 16-bit types: device and image pixel
// areas (unsigned 32-bit), fractional image geometry (double), view coordinates (signed).
// Edges are stored top, left, bottom, right as in Rect, but every four-edge argument list is
// (left, top, right, bottom).
#pragma once

#include "platform/core/MacTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// A film-frame table rectangle: four signed 32-bit edges.
struct Rect32 {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};
static_assert(sizeof(Rect32) == 16);

namespace geometry {

// One edge converted to T: doubles are truncated toward zero and, for integer targets, kept to
// the target's range; integers are sign-extended and keep their bit pattern.
template <class T, class U> constexpr T Edge(U value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return T(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (std::isnan(value))
            return T(0);
        const double t = std::trunc(double(value));
        if (t <= double(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (t >= double(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return T(t);
    } else {
        return T(std::make_signed_t<U>(value));
    }
}

// A QuickDraw coordinate: the low 16 bits of the 32-bit integer edge.
template <class U> constexpr SInt16 Coordinate(U value)
{
    if constexpr (std::is_floating_point_v<U>)
        return SInt16(UInt16(uint32_t(Edge<int32_t>(value))));
    else
        return SInt16(UInt16(uint32_t(value)));
}

template <class T> constexpr T Larger(T a, T b) { return a < b ? b : a; }
template <class T> constexpr T Smaller(T a, T b) { return b < a ? b : a; }

} // namespace geometry

template <class T> struct TPoint {
    T h = 0;
    T v = 0;

    constexpr TPoint() = default;
    constexpr TPoint(T inH, T inV) : h(inH), v(inV) {}
    constexpr void SetPoint(T inH, T inV)
    {
        h = inH;
        v = inV;
    }
    constexpr operator Point() const { return Point{geometry::Coordinate(v), geometry::Coordinate(h)}; }
    constexpr bool operator==(const TPoint&) const = default;
};

template <class T> struct TRect {
    T top = 0;
    T left = 0;
    T bottom = 0;
    T right = 0;

    constexpr TRect() = default;
    constexpr TRect(T inLeft, T inTop, T inRight, T inBottom)
        : top(inTop), left(inLeft), bottom(inBottom), right(inRight)
    {
    }
    constexpr TRect(const Rect& r) { SetRect(r); }
    constexpr TRect(const Rect32& r) { SetRect(r); }
    template <class U> constexpr TRect(const TRect<U>& r) { SetRect(r); }

    constexpr void SetRect(T inLeft, T inTop, T inRight, T inBottom)
    {
        top = inTop;
        left = inLeft;
        bottom = inBottom;
        right = inRight;
    }
    constexpr void SetRect(const TPoint<T>& topLeft, const TPoint<T>& bottomRight)
    {
        SetRect(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
    }
    constexpr void SetRect(const Rect& r) { SetEdges(r); }
    constexpr void SetRect(const Rect32& r) { SetEdges(r); }
    template <class U> constexpr void SetRect(const TRect<U>& r) { SetEdges(r); }

    constexpr TRect& operator=(const Rect& r)
    {
        SetRect(r);
        return *this;
    }

    constexpr void Empty() { *this = TRect(); }
    constexpr T Width() const { return left <= right ? T(right - left) : T(0); }
    constexpr T Height() const { return top <= bottom ? T(bottom - top) : T(0); }
    constexpr bool IsEmpty() const
    {
        return Width() <= T(0) || Height() <= T(0) || left > right || top > bottom;
    }

    constexpr bool EqualRect(const TRect& r) const
    {
        return top == r.top && left == r.left && bottom == r.bottom && right == r.right;
    }
    constexpr bool EqualRect(const Rect& r) const { return EqualRect(TRect(r)); }
    constexpr bool operator==(const TRect& r) const { return EqualRect(r); }
    constexpr bool operator==(const Rect& r) const { return EqualRect(r); }
    constexpr bool operator!=(const TRect& r) const { return !EqualRect(r); }
    constexpr bool operator!=(const Rect& r) const { return !EqualRect(r); }

    // Every edge counts as inside, unlike PtInRect of QuickDraw.
    constexpr bool PtInRect(const TPoint<T>& p) const
    {
        return top <= p.v && p.v <= bottom && left <= p.h && p.h <= right;
    }
    constexpr bool PtInRect(const Point& p) const { return PtInRect(TPoint<T>(T(p.h), T(p.v))); }

    constexpr TPoint<T> TopLeft() const { return {left, top}; }
    constexpr TPoint<T> TopRight() const { return {right, top}; }
    constexpr TPoint<T> BottomLeft() const { return {left, bottom}; }
    constexpr TPoint<T> BottomRight() const { return {right, bottom}; }

    constexpr void OffsetRect(T dh, T dv)
    {
        left = T(left + dh);
        right = T(right + dh);
        top = T(top + dv);
        bottom = T(bottom + dv);
    }
    constexpr void InsetRect(T dh, T dv)
    {
        left = T(left + dh);
        right = T(right - dh);
        top = T(top + dv);
        bottom = T(bottom - dv);
    }
    constexpr void NormalRect()
    {
        for (T* edge : {&top, &left, &bottom, &right})
            if (*edge < T(0))
                *edge = T(0);
    }

    // The overlap; inverted when there is none. An empty rectangle gives the empty one.
    constexpr TRect SectRect(const TRect& r) const
    {
        if (IsEmpty())
            return TRect();
        return TRect(geometry::Larger(left, r.left), geometry::Larger(top, r.top),
                     geometry::Smaller(right, r.right), geometry::Smaller(bottom, r.bottom));
    }
    constexpr TRect SectRect(const Rect& r) const { return SectRect(TRect(r)); }

    // No emptiness test: the zero edges of an empty operand take part.
    constexpr TRect UnionRect(const TRect& r) const
    {
        return TRect(geometry::Smaller(left, r.left), geometry::Smaller(top, r.top),
                     geometry::Larger(right, r.right), geometry::Larger(bottom, r.bottom));
    }

    // r moved into this rectangle keeping its size; one larger than this overhangs both sides.
    constexpr TRect ShiftRect(const TRect& r) const
    {
        if (IsEmpty())
            return TRect();
        TRect result(geometry::Larger(left, r.left), geometry::Larger(top, r.top),
                     geometry::Smaller(right, r.right), geometry::Smaller(bottom, r.bottom));
        if (r.right > right)
            result.left -= r.right - right;
        if (r.bottom > bottom)
            result.top -= r.bottom - bottom;
        if (left > r.left)
            result.right += left - r.left;
        if (top > r.top)
            result.bottom += top - r.top;
        return result;
    }

    // The largest rectangle of this one's aspect ratio that fits into r, at r's top left or
    // centred in it.
    constexpr TRect ExpandRect(const TRect& r, bool centre) const
    {
        if (IsEmpty())
            return TRect();
        const T w = T(right - left), h = T(bottom - top);
        const T W = T(r.right - r.left), H = T(r.bottom - r.top);
        T newW = W;
        T newH = T(W * h / w);
        if (newH > H) {
            newH = H;
            newW = T(H * w / h);
        }
        TRect result(r.left, r.top, T(r.left + newW), T(r.top + newH));
        if (centre) {
            if constexpr (std::is_floating_point_v<T>)
                result.OffsetRect((W - newW) / 2, (H - newH) / 2);
            else
                result.OffsetRect(T(T(W - newW) >> 1), T(T(H - newH) >> 1));
        }
        return result;
    }

    constexpr operator Rect() const
    {
        return Rect{geometry::Coordinate(top), geometry::Coordinate(left),
                    geometry::Coordinate(bottom), geometry::Coordinate(right)};
    }

private:
    template <class R> constexpr void SetEdges(const R& r)
    {
        top = geometry::Edge<T>(r.top);
        left = geometry::Edge<T>(r.left);
        bottom = geometry::Edge<T>(r.bottom);
        right = geometry::Edge<T>(r.right);
    }
};

// A crop outline: the bounds, then four corners running around it.
struct SPoly {
    TRect<double> bounds;
    TPoint<double> corners[4];

    constexpr SPoly() = default;
    // Corners top-left, top-right, bottom-right, bottom-left.
    constexpr explicit SPoly(const TRect<double>& r)
        : bounds(r), corners{r.TopLeft(), r.TopRight(), r.BottomRight(), r.BottomLeft()}
    {
    }
};
