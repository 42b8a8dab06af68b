// Standard MIDI files: playing time through tempo changes, running status and the SMPTE
// division; damaged files refused before anything plays them.
#include "SoundFiles.h"

#include "platform/quicktime/StandardMidiFile.h"

#include <gtest/gtest.h>

using namespace qttest;

namespace {

double Seconds(const std::vector<uint8_t>& bytes)
{
    smf::Summary s;
    std::string why;
    EXPECT_TRUE(smf::Read(bytes.data(), bytes.size(), s, &why)) << why;
    return s.seconds;
}

TEST(MidiFiles, PlayingTimeFollowsTheTempoMap)
{
    // Four quarters at the default tempo: two seconds.
    EXPECT_DOUBLE_EQ(Seconds(Piece(4)), 2.0);
    // Two quarters at 120, then a tempo of 60 for two more: one and then two seconds.
    auto changes = Midi(0, 96, {Track({{0, {0x90, 60, 90}}, {192, Tempo(1000000)}, {192, {0x80, 60, 0}}})});
    EXPECT_DOUBLE_EQ(Seconds(changes), 3.0);
    // Format 1: a tempo track and a note track; the longest track ends the piece.
    auto tempoTrack = Track({{0, Tempo(250000)}});
    auto notes = Track({{0, {0x90, 64, 80}}, {0, {64, 80}} /* running status */, {960, {0x80, 64, 0}}});
    EXPECT_DOUBLE_EQ(Seconds(Midi(1, 480, {tempoTrack, notes})), 0.5);
    // Format 2: independent sequences, one after the other.
    EXPECT_DOUBLE_EQ(Seconds(Midi(2, 480, {Track({{960, {0x90, 60, 1}}}), Track({{480, {0x90, 60, 1}}})})), 1.5);
    // SMPTE: 25 frames of 40 ticks a second, whatever the tempo says.
    auto smpte = Midi(0, uint16_t(0xE700 | 40), {Track({{0, Tempo(100000)}, {2000, {0x90, 60, 1}}})});
    EXPECT_DOUBLE_EQ(Seconds(smpte), 2.0);
    // System exclusive, meta text and an unknown chunk are passed over.
    auto extras = Midi(0, 480, {Track({{0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}}, {0, {0xFF, 0x01, 0x02, 'h', 'i'}},
                                       {480, {0xB0, 7, 100}}})});
    extras.insert(extras.begin() + 14, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
    EXPECT_DOUBLE_EQ(Seconds(extras), 0.5);
}

TEST(MidiFiles, DamagedFilesAreRefused)
{
    const auto good = Piece(2);
    smf::Summary s;
    for (size_t n = 0; n < good.size(); ++n)  // every shorter file lacks part of a chunk
        EXPECT_FALSE(smf::Read(good.data(), n, s)) << n;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"format 3", Midi(3, 96, {Track({})})},
        {"format 0 with two tracks", Midi(0, 96, {Track({}), Track({})})},
        {"division zero", Midi(0, 0, {Track({})})},
        {"bad SMPTE rate", Midi(0, uint16_t(0xE500 | 10), {Track({})})},
        {"five-byte delta", Midi(0, 96, {Track({{0, {0xFF, 0x2F, 0}}}, false)})},
        {"data without status", Midi(0, 96, {Track({{0, {60, 100}}})})},
        {"tempo of zero", Midi(0, 96, {Track({{0, Tempo(0)}})})},
        {"tempo too short", Midi(0, 96, {Track({{0, {0xFF, 0x51, 0x02, 1, 2}}})})},
        {"meta past its chunk", Midi(0, 96, {Track({{0, {0xFF, 0x01, 0x7F, 'x'}}}, false)})},
        {"system message", Midi(0, 96, {Track({{0, {0xF8}}})})},
        {"data byte with the top bit", Midi(0, 96, {Track({{0, {0x90, 0x80, 1}}})})},
        {"missing track", Midi(1, 96, {Track({})})},
    };
    for (const Case& c : cases) {
        auto bytes = c.bytes;
        if (std::string(c.what) == "five-byte delta") {
            // A delta of five continuation bytes in place of the event.
            bytes.resize(22);
            bytes.insert(bytes.end(), {0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00});
            bytes[18] = 0, bytes[19] = 0, bytes[20] = 0, bytes[21] = 8;
        }
        if (std::string(c.what) == "missing track")
            bytes[11] = 2;  // says two tracks, holds one
        EXPECT_FALSE(smf::Read(bytes.data(), bytes.size(), s)) << c.what;
    }
    EXPECT_FALSE(smf::Read(nullptr, 0, s));
}

}  // namespace
