// The one-pass apply and the threaded analysis give exactly what the steps give one by one on
// one thread: the same records and the same pixels, at both depths and for any set of steps.

#include <gtest/gtest.h>

#include <cstring>

#include "libs/restoration/DerodSteps.h"
#include "libs/restoration/tests/FadedPhoto.h"
#include "libs/restoration/tests/InstalledFile.h"
#include "testsupport/ThreadSetting.h"

using namespace derodtest;

namespace {

struct Analysed {
    Image image;
    tagDEROD_RC_BIT_INFO_DAT records[2];
    uint32_t result;
};

Analysed Analyse(const Image& faded, const tagDEROD_DOC_INFO& doc, uint16_t level,
                 unsigned threads)
{
    const testsupport::ThreadSetting setting(threads);
    const std::vector<uint8_t> file = InstalledParameterFile();
    Analysed a{faded, {}, 0};
    std::memset(a.records, 0, sizeof a.records);
    a.result = DERODInciry(file.data(), uint32_t(file.size()), kProduct, &doc, a.records, level,
                           &a.image.info, a.image.bytes.data());
    return a;
}

// The line through every enabled step's own apply operation, one after the other.
std::vector<uint8_t> StepByStep(const tagDEROD_RC_BIT_INFO_DAT& r, const tagDEROD_LINE_INFO& line,
                                const uint8_t* source, const int32_t flags[6])
{
    static constexpr DerodExec kExec[6] = {ExecColorToneBalance, ExecBlackBalance,
                                           ExecWhiteBalance,     ExecContrastBalance,
                                           ExecHighShadowBalance, ExecShineHigher};
    std::vector<uint8_t> out(source, source + line.dwBytes);
    for (int s = 0; s < 6; ++s)
        if (flags[s])
            kExec[s](&r, &line, out.data());
    return out;
}

} // namespace

TEST(DerodFusedApply, ThreadedAnalysisIsTheSingleThreadedOne)
{
    AllStepsOn();
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)})
        for (const tagDEROD_DOC_INFO doc : {tagDEROD_DOC_INFO{0, 0, 0x3000}, {1, 1, 0x3000}}) {
            // Tall enough that every thread gets rows of its own.
            const Image faded = Faded(NaturalPhoto(300, 700, bits));
            const Analysed one = Analyse(faded, doc, 1, 1);
            const Analysed many = Analyse(faded, doc, 1, 7);
            ASSERT_EQ(one.result, 0u);
            ASSERT_EQ(many.result, 0u);
            EXPECT_EQ(std::memcmp(one.records, many.records, sizeof one.records), 0) << int(bits);
            EXPECT_EQ(one.image.bytes, many.image.bytes) << int(bits);
        }
}

// A line wide enough to be split over the threads, with padding bytes after its pixels: the
// same bytes with one thread and with seven, and those of the steps one by one.
TEST(DerodFusedApply, ThreadedLineIsTheSingleThreadedOne)
{
    AllStepsOn();
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const Image photo = NaturalPhoto(7001, 3, bits);
        const Analysed a = Analyse(Faded(photo), {0, 0, 0x3000}, 2, 1);
        ASSERT_EQ(a.result, 0u);
        tagDEROD_LINE_INFO line = LineOf(7001, bits);
        line.dwBytes += 5;
        std::vector<uint8_t> in(photo.bytes.begin(), photo.bytes.begin() + line.dwBytes - 5);
        in.insert(in.end(), {1, 2, 3, 4, 5});
        std::vector<uint8_t> one(line.dwBytes), many(line.dwBytes);
        {
            const testsupport::ThreadSetting setting(1);
            ASSERT_EQ(DERODExecute(a.records, &line, in.data(), one.data()), 0u);
        }
        {
            const testsupport::ThreadSetting setting(7);
            ASSERT_EQ(DERODExecute(a.records, &line, in.data(), many.data()), 0u);
        }
        EXPECT_EQ(one, many) << int(bits);
        const int32_t all[6] = {1, 1, 1, 1, 1, 1};
        EXPECT_EQ(many, StepByStep(a.records[bits == 8 ? 0 : 1], line, in.data(), all)) << int(bits);
    }
}

TEST(DerodFusedApply, OnePassEqualsTheStepsOneByOne)
{
    const int32_t flagSets[][6] = {{1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0},
                                   {0, 0, 1, 0, 1, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 1, 1, 1, 0}};
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        AllStepsOn();
        const Image photo = NaturalPhoto(400, 60, bits);
        const Analysed a = Analyse(Faded(photo), {0, 0, 0x3000}, 2, 1);
        ASSERT_EQ(a.result, 0u);
        const tagDEROD_RC_BIT_INFO_DAT& record = a.records[bits == 8 ? 0 : 1];
        // The record of the other depth, derived, must serve the other depth the same way.
        const Image other = NaturalPhoto(400, 60, bits == 8 ? 16 : 8);
        const tagDEROD_LINE_INFO line = LineOf(400, bits), otherLine = LineOf(400, other.info.bBits);
        for (const auto& flags : flagSets) {
            DERODConfig(flags);
            for (uint32_t y = 0; y < 60; y += 7) {
                const uint8_t* in = &photo.bytes[size_t(y) * photo.info.dwRowBytes];
                std::vector<uint8_t> out(line.dwBytes);
                ASSERT_EQ(DERODExecute(a.records, &line, in, out.data()), 0u);
                EXPECT_EQ(out, StepByStep(record, line, in, flags)) << int(bits) << " line " << y;

                const uint8_t* in2 = &other.bytes[size_t(y) * other.info.dwRowBytes];
                std::vector<uint8_t> out2(otherLine.dwBytes);
                ASSERT_EQ(DERODExecute(a.records, &otherLine, in2, out2.data()), 0u);
                EXPECT_EQ(out2, StepByStep(a.records[bits == 8 ? 1 : 0], otherLine, in2, flags));
            }
        }
    }
    AllStepsOn();
}
