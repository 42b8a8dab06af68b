// Parameter blocks of module 0x10100 built field by field, images and a driver that feeds
// the filter band by band, for the unsharp-mask tests.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/filters/tests/CraftedParamFile.h"
#include "framework/filters/unsharp/Ausm.h"

namespace ausmtest {

// Nine characters padded with spaces to 16, plus the terminating zero, which fills the array of 17
// exactly. File() stores the same id without the padding.
constexpr char kProduct[17] = "QZ-71045K       ";

// One 96-byte row of the fourth table, with a member for each place that Body() fills. The
// defaults switch the seep part off and the ausm part on, so a test sets only the members it is
// about.
struct Row {
    uint8_t sourceKind = 0, filmSubKind = 0, usmMode = 0, paramGroup = 0, rmsFlag = 0;
    // The largest 32-bit value, so no resolution can lie above it.
    uint32_t resolutionLimit = 0xFFFFFFFF;
    uint8_t selector = 1;
    uint8_t seepOn = 0;
    uint16_t seepRadius10 = 15;
    uint32_t seepIndex = 0;
    uint8_t ausmOn = 1;
    uint16_t ausmRadius10 = 20;
    uint8_t ausmVariant = 0;
    // smooth, middle, sharpen, low10, mid10, high10 for channel sets 0, 1, 2
    uint16_t set[3][6] = {{20, 0, 150, 15, 40, 160}, {20, 0, 150, 15, 40, 160},
                          {20, 0, 150, 15, 40, 160}};
};

// Five points of a curve, y stored before x. The default falls from 1000 at x = 0 to 0 at x = 100
// and stays there up to x = 1000.
struct Curve {
    uint16_t y[5] = {1000, 700, 250, 0, 0};
    uint16_t x[5] = {0, 20, 50, 100, 1000};
};

// What a test edits before it calls File(). The length of each vector becomes the count in its
// table's header, so adding an entry needs no second change.
struct Block {
    std::vector<std::pair<uint16_t, uint8_t>> classes = {{0x1000, 1}, {0x2000, 2}};
    std::vector<Curve> curves = {Curve{}};
    std::vector<Row> rows = {Row{}};
    uint32_t table1Count = 0;
};

// Lays four tables one behind the other. The three built here start with a 16-byte header that
// holds the count, followed by records of 16, 32 and 96 bytes. With the defaults they take 48, 48
// and 112 bytes. The vectors start zeroed, so each byte that is not written below stays 0.
inline std::vector<uint8_t> Body(const Block& b)
{
    using crafted::Put16;
    using crafted::Put32;
    std::vector<uint8_t> body = crafted::Table(b.table1Count, 16);
    std::vector<uint8_t> t2(16 + 16 * b.classes.size(), 0);
    Put32(t2, 0, uint32_t(b.classes.size()));
    for (size_t i = 0; i < b.classes.size(); ++i) {
        // A record uses three of its 16 bytes: the 16-bit code at 0 and the byte at 2.
        Put16(t2, 16 + 16 * i, b.classes[i].first);
        t2[16 + 16 * i + 2] = b.classes[i].second;
    }
    std::vector<uint8_t> t3(16 + 32 * b.curves.size(), 0);
    Put32(t3, 0, uint32_t(b.curves.size()));
    for (size_t i = 0; i < b.curves.size(); ++i)
        for (int k = 0; k < 5; ++k) {
            // The y values take bytes 0 to 9 of the record and the x values bytes 16 to 25. For
            // curve 1 and point 2, y goes to 16 + 32 + 4 = 52 and x to 68.
            Put16(t3, 16 + 32 * i + 2 * k, b.curves[i].y[k]);
            Put16(t3, 16 + 32 * i + 16 + 2 * k, b.curves[i].x[k]);
        }
    std::vector<uint8_t> t4(16 + 96 * b.rows.size(), 0);
    // This count is a 16-bit word, unlike the 32-bit counts of the two tables before it, so it can
    // express at most 65535 rows.
    Put16(t4, 0, uint16_t(b.rows.size()));
    for (size_t i = 0; i < b.rows.size(); ++i) {
        const Row& r = b.rows[i];
        const size_t o = 16 + 96 * i;
        t4[o] = r.sourceKind;
        t4[o + 1] = r.filmSubKind;
        t4[o + 2] = r.usmMode;
        t4[o + 3] = r.paramGroup;
        t4[o + 4] = r.rmsFlag;
        // The limit starts at byte 6 of the row, which is not a multiple of four; byte 5 stays 0.
        Put32(t4, o + 6, r.resolutionLimit);
        t4[o + 10] = r.selector;
        t4[o + 16] = r.seepOn;
        Put16(t4, o + 18, r.seepRadius10);
        Put32(t4, o + 20, r.seepIndex);
        t4[o + 32] = r.ausmOn;
        Put16(t4, o + 34, r.ausmRadius10);
        t4[o + 36] = r.ausmVariant;
        // The three sets start 16 bytes apart but hold only 12 bytes each. The last value, set 2
        // and k = 5, lands at o + 48 + 32 + 10 = o + 90, inside the row's 96 bytes.
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 6; ++k)
                Put16(t4, o + 48 + 16 * s + 2 * k, r.set[s][k]);
    }
    // The order is part of the layout: the tables are joined without gaps and nothing here records
    // where each one starts.
    for (auto* t : {&t2, &t3, &t4})
        body.insert(body.end(), t->begin(), t->end());
    return body;
}

// Wraps the body as the single product of a single module. The layout pointer is handed on to
// crafted::Build and may be left out.
inline std::vector<uint8_t> File(const Block& b, crafted::Layout* layout = nullptr,
                                 uint32_t stamp = 0x20261216)
{
    crafted::Product p;
    p.id = "QZ-71045K";
    p.timeStamp = stamp;
    p.tag = "AUPPSB  ";
    p.version = 0x20000;
    p.body = Body(b);
    crafted::Module m;
    m.id = 0x10100;
    // The product is copied here, so its fields have to be set before this line.
    m.products = {p};
    return crafted::Build({m}, layout);
}

inline ausm::tagAUSM_PARAM Request(uint8_t source = 0, uint8_t mode = 0, uint8_t sub = 0,
                                   uint16_t doc = 0x3000, uint16_t rms = 0, uint16_t sel = 1)
{
    return {source, mode, sub, 0, doc, rms, sel};
}

// The row pitch is the pixel bytes plus the padding: 700 pixels of 3 channels at 16 bits with a
// pad of 2 give 4202. One resolution serves for both directions.
inline ausm::tagAUSM_IMAGE_INFO Info(uint32_t w, uint32_t h, uint8_t ch, uint8_t bits,
                                     uint32_t res = 600, uint32_t pad = 0)
{
    return {w, w * ch * bits / 8 + pad, h, res, res, ch, bits};
}

// An image in its own buffer; samples are bytes or host-order 16-bit words.
struct Image {
    ausm::tagAUSM_IMAGE_INFO info;
    std::vector<uint8_t> data;
    explicit Image(const ausm::tagAUSM_IMAGE_INFO& i) : info(i), data(size_t(i.rowBytes) * i.height, 0) {}
    uint32_t Bpp() const { return info.channels * info.bitsPerChannel / 8; }
    uint32_t Get(uint32_t x, uint32_t y, int c = 0) const
    {
        // Coordinates and channel are not checked against the image; the caller keeps them in
        // range.
        const uint8_t* p = &data[size_t(y) * info.rowBytes + size_t(x) * Bpp()];
        if (info.bitsPerChannel == 8)
            return p[c];
        uint16_t v;
        // Copied byte by byte because an odd row padding puts 16-bit samples at odd addresses,
        // where a direct read through a word pointer would not be allowed.
        std::memcpy(&v, p + 2 * c, 2);
        return v;
    }
    void Set(uint32_t x, uint32_t y, int c, uint32_t v)
    {
        uint8_t* p = &data[size_t(y) * info.rowBytes + size_t(x) * Bpp()];
        if (info.bitsPerChannel == 8) {
            p[c] = uint8_t(v);
        } else {
            const uint16_t w = uint16_t(v);
            std::memcpy(p + 2 * c, &w, 2);
        }
    }
    // Pixel bytes only, row padding left out.
    std::vector<uint8_t> Pixels() const
    {
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < info.height; ++y)
            out.insert(out.end(), data.begin() + size_t(y) * info.rowBytes,
                       data.begin() + size_t(y) * info.rowBytes + size_t(info.width) * Bpp());
        return out;
    }
};

// A deterministic busy image: gradients, a few hard edges and noise.
inline Image Scene(const ausm::tagAUSM_IMAGE_INFO& info, uint32_t seed = 1)
{
    Image img(info);
    const uint32_t maxv = info.bitsPerChannel == 8 ? 255 : 65535;
    uint32_t s = seed;
    for (uint32_t y = 0; y < info.height; ++y)
        for (uint32_t x = 0; x < info.width; ++x)
            for (int c = 0; c < info.channels; ++c) {
                // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same picture on each
                // run. The state moves on once per sample, which makes the content depend on the
                // loop order.
                s = s * 1103515245u + 12345u;
                // Blocks 7 pixels wide and 5 high are bright in one case of three, shifted by the
                // channel number so that the channels differ. The ramp across the width adds less
                // than 0.1.
                const double base = ((x / 7 + y / 5 + c) % 3 == 0 ? 0.8 : 0.25) +
                                    0.1 * double(x) / info.width;
                // The remainder is made an int before 20 is taken off; in unsigned arithmetic the
                // lower half would wrap to huge values. The result lies between -20/255 and
                // 20/255.
                const double noise = double(int((s >> 16) % 41) - 20) / 255.0;
                double v = (base + noise) * maxv;
                v = v < 0 ? 0 : v > maxv ? maxv : v;
                img.Set(x, y, c, uint32_t(v));
            }
    return img;
}

// RunJob runs a whole job: bands of `band` rows copied into a band buffer, drained with height-0
// calls, output into `out` row after row; dstRows rows of destination per call (0: the band's
// height, at least one). Returns the first non-zero status.
inline int RunJob(const std::vector<uint8_t>& file, const ausm::tagAUSM_PARAM& request,
               const Image& in, Image* out, uint32_t band, uint32_t dstRows = 0)
{
    // AusmInit takes these through non-const pointers, so it gets copies and the caller's objects
    // stay as they were. The copies live until after AusmEnd.
    ausm::tagAUSM_PARAM p = request;
    ausm::tagAUSM_IMAGE_INFO src = in.info, dst = out->info;
    std::vector<uint8_t> copy(file);
    int e = ausm::AusmInit(copy.data(), copy.size(), const_cast<char*>(kProduct), &p, &src, &dst);
    if (e)
        return e;
    const uint32_t rb = in.info.rowBytes, orb = out->info.rowBytes;
    uint32_t consumed = 0, written = 0;
    int guard = 0;
    // The guard ends the loop when the filter keeps answering without delivering rows; the row
    // count below then turns that into -2.
    while (written < in.info.height && ++guard < 100000) {
        // Once all the input is used up this is 0, which makes the call a draining one. An image
        // of 260 rows in bands of 200 is sent as 200, 60, then 0 until all rows are out.
        const uint32_t h = std::min(band, in.info.height - consumed);
        // A new buffer for each call, gone before the next one, so the filter has to keep its own
        // copy of rows it still needs. At least one row is allocated so that a draining call also
        // has a buffer.
        std::vector<uint8_t> buffer(size_t(std::max<uint32_t>(h, 1)) * rb, 0);
        std::memcpy(buffer.data(), in.data.data() + size_t(consumed) * rb, size_t(h) * rb);
        std::vector<uint8_t> dest(size_t(dstRows ? dstRows : std::max<uint32_t>(h, 1)) * orb, 0);
        ausm::tagAUSM_IMAGE_INFO b = in.info;
        b.height = h;
        // The same description goes in as the band and comes back as the output; from here on its
        // height is the number of rows delivered, not the number sent.
        e = ausm::AusmExec(buffer.data(), buffer.size(), &b, dest.data(), dest.size(), &b);
        if (e)
            break;
        // Checked before the copy, which would otherwise run past the end of the output image.
        if (written + b.height > out->info.height) {
            e = -1;
            break;
        }
        std::memcpy(out->data.data() + size_t(written) * orb, dest.data(), size_t(b.height) * orb);
        written += b.height;
        consumed += h;
    }
    // Also reached after a failed band, so a job that was started is ended. An earlier error takes
    // precedence over the status returned here.
    const int end = ausm::AusmEnd();
    if (!e && written != in.info.height)
        e = -2;
    return e ? e : end;
}

} // namespace ausmtest
