// The border workers give what the centre workers give wherever both can run: on a band
// whose every pixel has all its cells, both are run over the same piece. The circle's centre
// workers also on lines wider than the pixels they take at a time, in both lane widths.
#include <gtest/gtest.h>

#include <memory>

#include "framework/filters/unsharp/AusmParam.h"
#include "framework/filters/unsharp/AusmWorkers.h"
#include "framework/filters/unsharp/tests/AusmTestSupport.h"

using namespace ausm;
using namespace ausmtest;

namespace {

// One band holding the whole image, no kept rows.
void Bind(tagJOB_INFO* job, const Image& in, UInt8* dst, tagAUSM_IMAGE_INFO_EX* band,
          tagAUSM_IMAGE_INFO_EX* out)
{
    // The fields are copied one by one from the plain description to the extended one; the two
    // resolutions are not carried over.
    band->width = in.info.width;
    band->rowBytes = in.info.rowBytes;
    band->height = in.info.height;
    band->channels = in.info.channels;
    band->bitsPerChannel = in.info.bitsPerChannel;
    *out = *band;
    job->src = const_cast<UInt8*>(in.data.data());
    // The job stores the addresses of band and out, so both must outlive the worker call.
    job->band = band;
    job->dst = dst;
    job->out = out;
    job->kept = *band;
    job->kept.height = 0;
    // With no kept rows, the band alone makes up the combined area.
    job->combined = *band;
    job->keepInfo = {in.info.width, in.info.rowBytes, 0, 0, 0, in.info.channels, in.info.bitsPerChannel};
    job->keepFirst = job->keepBuffer = nullptr;
}

// The two workers for one pixel format that have to agree, with the format that the test image
// needs.
struct Pair {
    BlockWorker border, centre;
    uint8_t channels, bits;
};

} // namespace

TEST(AusmWorkers, BorderEqualsCentreOnInteriorPixels)
{
    InitAbsDiff();
    auto record = std::make_unique<tagSEEP_AUSM_DATA>();
    Block b;
    // Makes channel sets 0 and 2 differ from set 1. With three equal sets, a worker that took the
    // values of the wrong set would still give the right bytes.
    b.rows[0].set[0][2] = 300;
    b.rows[0].set[2][0] = 60;
    std::vector<uint8_t> f = File(b);
    tagAUSM_IMAGE_INFO info = Info(40, 40, 3, 8);
    tagAUSM_PARAM p = Request();
    // The record is filled once and its seep and ausm data are copied into the jobs of all cases
    // below; this 40 by 40 description serves only this call.
    ASSERT_EQ(AusmParamAccess(record.get(), &info, &p, const_cast<char*>(kProduct), f.data(), f.size(), 1), 0);

    // The three arrays list the formats in the same order, so k means the same format in each
    // family.
    const Pair seep[] = {{SeepBlockBorder8, SeepBlockCenter8, 1, 8}, {SeepBlockBorder16, SeepBlockCenter16, 1, 16},
                         {SeepBlockBorder24, SeepBlockCenter24, 3, 8}, {SeepBlockBorder48, SeepBlockCenter48, 3, 16}};
    const Pair circle[] = {{Ausm6BlockBorder8, Ausm6BlockCenter8, 1, 8}, {Ausm6BlockBorder16, Ausm6BlockCenter16, 1, 16},
                           {Ausm6BlockBorder24, Ausm6BlockCenter24, 3, 8}, {Ausm6BlockBorder48, Ausm6BlockCenter48, 3, 16}};
    const Pair axis[] = {{Ausm5BlockBorder8, Ausm5BlockCenter8, 1, 8}, {Ausm5BlockBorder16, Ausm5BlockCenter16, 1, 16},
                         {Ausm5BlockBorder24, Ausm5BlockCenter24, 3, 8}, {Ausm5BlockBorder48, Ausm5BlockCenter48, 3, 16}};

    struct Case {
        double radius;
        UInt32 width, height;
        bool wide;
    };
    // Each size leaves an interior after the reach is taken off on both sides: radius 16 on 600 by
    // 36 leaves 568 by 4, and 2.5 on 521 by 8 leaves 517 by 4.
    const Case cases[] = {{1.5, 40, 30, true}, {3.7, 40, 30, true}, {9.0, 40, 30, true},
                          {9.0, 40, 30, false}, {16.0, 600, 36, true}, {16.0, 600, 36, false},
                          {2.5, 521, 8, true}, {2.5, 521, 8, false}};
    for (const Case& t : cases) {
        const double radius = t.radius;
        // The fraction is cut off, because the reach counts whole pixels: 3.7 gives 3.
        const UInt32 r = UInt32(radius), W = t.width, H = t.height;
        UseWideCircleWorkers(t.wide);
        for (int family = 0; family < 3; ++family)
            for (int k = 0; k < 4; ++k) {
                // The wide images are there for the circle workers, family 1; the other two
                // families run only at width 40.
                if (W > 40 && family != 1)
                    continue;
                const Pair& pair = family == 0 ? seep[k] : family == 1 ? circle[k] : axis[k];
                // The padding of 5 makes the row pitch odd for 16-bit samples, for example 40 * 2
                // + 5 = 85, so rows start at both even and odd offsets.
                const Image in = Scene(Info(W, H, pair.channels, pair.bits, 600, 5), k + 3);
                std::vector<uint8_t> a(in.data.size(), 0), c(in.data.size(), 0);
                tagAUSM_IMAGE_INFO_EX band, out, piece;
                auto seepJob = std::make_unique<tagSEEP_INFO>();
                auto ausmJob = std::make_unique<tagAUSM_INFO>();
                // Both kinds of job are prepared for each family, which keeps the setup free of
                // branches; this pointer picks the one that is run.
                tagJOB_INFO* job = family == 0 ? static_cast<tagJOB_INFO*>(seepJob.get()) : ausmJob.get();
                seepJob->data = record->seep;
                ausmJob->data = record->ausm;
                const UInt32 bpp = in.Bpp();
                FilterSet8(&seepJob->shape8, radius);
                FilterSet8(&ausmJob->shape8, radius);
                FilterSetCircle(&ausmJob->circle, radius);
                FilterSet4a(&ausmJob->axis4, radius);
                FilterSet4b(&ausmJob->diagonal4, radius);
                // Runs after the shapes are set, and again for each image, since the offsets
                // depend on its row pitch and pixel size.
                for (tagFILTER_INFO* s : {&seepJob->shape8, &ausmJob->shape8, &ausmJob->circle,
                                          &ausmJob->axis4, &ausmJob->diagonal4})
                    FilterCalcBasicOffset(s, in.info.rowBytes, bpp);
                // The interior: every cell of the reach inside the image.
                piece = {};
                // For 40 by 30 and a reach of 3 the piece is 34 by 24, starting at (3, 3).
                piece.originX = r;
                piece.originY = r;
                piece.width = W - 2 * r;
                piece.height = H - 2 * r;
                Bind(job, in, a.data(), &band, &out);
                pair.border(*job, piece);
                // The same input and piece with a second zeroed destination, so any difference
                // comes from the worker.
                Bind(job, in, c.data(), &band, &out);
                pair.centre(*job, piece);
                SCOPED_TRACE(testing::Message() << "family " << family << " format " << k << " r " << radius
                                                << " width " << W << (t.wide ? " wide" : ""));
                // Whole buffers are compared, margins and padding included, so a write outside the
                // piece by just one of the workers shows too.
                EXPECT_EQ(a, c);
                // Without this, two workers that wrote nothing would pass as equal.
                EXPECT_NE(a, std::vector<uint8_t>(a.size(), 0));
            }
    }
    // The choice outlasts the loop, whose last case turned the wide workers off, so it is set back
    // for later tests.
    UseWideCircleWorkers(true);
}
