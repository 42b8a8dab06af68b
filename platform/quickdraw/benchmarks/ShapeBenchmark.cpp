// Shapes far larger than their port: a picture of 56 bytes whose arc spans the whole 16-bit
// plane, and the plane-sized oval, arc, round rectangle, thick line and text, each drawn into
// a 64 x 64 world, beside painting the world's every pixel once (the baseline: what any of them
// can cost at the least) and the same arc fitted to the world.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const Rect kPlane{-32768, -32768, 32767, 32767};
const Rect kWorld{0, 0, 64, 64};

// A world made current for the benchmark's life.
class World {
public:
    World()
    {
        GetGWorld(&m_port, &m_device);
        NewGWorld(&m_world, 32, &kWorld, nullptr, nullptr, 0);
        SetGWorld(m_world, nullptr);
    }
    ~World()
    {
        SetGWorld(m_port, m_device);
        DisposeGWorld(m_world);
    }

private:
    GWorldPtr m_world = nullptr;
    CGrafPtr m_port = nullptr;
    GDHandle m_device = nullptr;
};

// Version 2 header, then paintArc over the plane from 30 degrees through 100.
const std::vector<UInt8> kPlaneArcPicture = {
    0x00, 0x38, 0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00,
    0xFF, 0xFE, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00,
    0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF,
    0x7F, 0xFF, 0x00, 0x1E, 0x00, 0x64, 0x00, 0xFF};

void PlaneArcPicture(benchmark::State& state)
{
    World world;
    Handle h = NewHandle(Size(kPlaneArcPicture.size()));
    std::memcpy(*h, kPlaneArcPicture.data(), kPlaneArcPicture.size());
    for (auto _ : state)
        DrawPicture(reinterpret_cast<PicHandle>(h), &kPlane);
    DisposeHandle(h);
}

void BaselinePaintWorld(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        PaintRect(&kWorld);
}

void ArcFittedToWorld(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        PaintArc(&kWorld, 30, 100);
}

void PlaneArc(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        PaintArc(&kPlane, 100, 60);
}

void PlaneOval(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        PaintOval(&kPlane);
}

void PlaneRoundRectFrame(benchmark::State& state)
{
    World world;
    PenSize(3000, 3000);
    for (auto _ : state)
        FrameRoundRect(&kPlane, 20000, 20000);
}

void PlaneThickLine(benchmark::State& state)
{
    World world;
    PenSize(5, 30000);
    for (auto _ : state) {
        MoveTo(-32768, -32768);
        LineTo(32767, 32767);
    }
}

void HugeText(benchmark::State& state)
{
    World world;
    TextSize(1000);
    const unsigned char text[] = {10, 'V', 'e', 'l', 'm', 'o', 'r', 'a', '5', '7', 'K'};
    for (auto _ : state) {
        MoveTo(-3000, 500);
        DrawString(text);
    }
}

} // namespace

BENCHMARK(BaselinePaintWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArcFittedToWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneArcPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneArc)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneOval)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneRoundRectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneThickLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(HugeText)->Unit(benchmark::kMicrosecond);
