// Input: the image (16-bit width and height, each taken modulo 512 plus 1, and a pixel kind),
// then strips: the six 32-bit fields of TW_IMAGEMEMXFER that describe one (Compression's low
// 16 bits, BytesPerRow, Columns, Rows, XOffset, YOffset) and its data as a run. The rows go
// nowhere; every strip the assembly refuses is skipped, and the image is finished at the end.
#include "StripAssembly.h"
#include "TwainSession.h"

#include "fuzz/support/Files.h"
#include "fuzz/support/FuzzInput.h"

namespace {

struct Discard : twscan::RowSink {
    size_t rowBytes = 0;
    uint8_t sum = 0;
    void PutRows(const uint8_t* rows, uint32_t count, size_t stride) override
    {
        for (uint32_t r = 0; r < count; ++r)
            for (size_t b = 0; b < rowBytes; ++b)
                sum ^= rows[r * stride + b]; // every byte handed out is read
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    twscan::ImageFormat image;
    image.width = in.U16() % 512 + 1;
    image.height = in.U16() % 512 + 1;
    static const int kinds[5][2] = {{1, 1}, {1, 8}, {1, 16}, {3, 8}, {3, 16}};
    const int* kind = kinds[in.Pick(5)];
    image.samplesPerPixel = kind[0];
    image.bitsPerSample = kind[1];
    Discard sink;
    sink.rowBytes = image.BytesPerRow();
    twscan::StripAssembly assembly(image, sink, fuzz::ScratchFolder());
    while (!in.Empty()) {
        TW_IMAGEMEMXFER strip{};
        strip.Compression = TW_UINT16(in.U32());
        strip.BytesPerRow = in.U32();
        strip.Columns = in.U32();
        strip.Rows = in.U32();
        strip.XOffset = in.U32();
        strip.YOffset = in.U32();
        const std::vector<uint8_t> rows = in.Run();
        try {
            assembly.Add(strip, rows.data(), rows.size());
        } catch (const twscan::TwainError&) {
        }
    }
    try {
        assembly.Finish();
    } catch (const twscan::TwainError&) {
    }
    return 0;
}
