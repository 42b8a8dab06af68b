// MIDI files: checked by our own reader first, then played by FluidSynth with a General MIDI
// SoundFont; without a SoundFont, the file plays as silence for its length.
#include "platform/quicktime/SoundSource.h"

#include "platform/quicktime/StandardMidiFile.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace quicktime {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// After the last event the notes are let ring out this long.
constexpr double kReleaseSeconds = 0.5;
// Files larger than this are no end sound; their whole bytes are read to be checked.
constexpr std::streamsize kMaxMidiBytes = 8 * 1024 * 1024;

// An empty path or a directory gives false. stat follows links, so a link to a regular file counts
// as one.
bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Quiet(int, const char*, void*) {}

// Length of silence: the piece's own length (no SoundFont to render it with).
class SilentMidi : public SoundSource {
public:
    // The length becomes a count of whole frames: 2.5 seconds gives 110250.
    explicit SilentMidi(double seconds) : m_left(size_t(seconds * kRate)), m_seconds(seconds) {}
    int Rate() const override { return kRate; }
    int Channels() const override { return kChannels; }
    double Seconds() const override { return m_seconds; }
    // Hands out zeros until the count is used up, then returns 0, which the reader takes as the
    // end. The buffer must hold two samples per frame.
    size_t Read(int16_t* out, size_t maxFrames) override
    {
        const size_t n = maxFrames < m_left ? maxFrames : m_left;
        std::fill(out, out + n * kChannels, int16_t(0));
        m_left -= n;
        return n;
    }

private:
    size_t m_left;
    double m_seconds;
};

class SynthesizedMidi : public SoundSource {
public:
    // Takes over all three objects; the destructor frees them.
    SynthesizedMidi(double seconds, fluid_settings_t* settings, fluid_synth_t* synth, fluid_player_t* player)
        : m_seconds(seconds), m_settings(settings), m_synth(synth), m_player(player)
    {
    }
    ~SynthesizedMidi() override
    {
        // Reverse order of creation: the player uses the synth, and the synth uses the settings.
        delete_fluid_player(m_player);
        delete_fluid_synth(m_synth);
        delete_fluid_settings(m_settings);
    }
    int Rate() const override { return kRate; }
    int Channels() const override { return kChannels; }
    double Seconds() const override { return m_seconds + kReleaseSeconds; }
    size_t Read(int16_t* out, size_t maxFrames) override
    {
        // While the player runs, full pieces are rendered. Once it stops, m_tail counts down from
        // 22050 frames: with pieces of 1024 that is 21 full ones and a last one of 546.
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING) {
            // The release tail, then the end.
            if (m_tail == 0)
                return 0;
            maxFrames = maxFrames < m_tail ? maxFrames : m_tail;
            m_tail -= maxFrames;
        }
        // Rendering also moves the player on through the piece. Left samples start at index 0 and
        // right ones at 1, both in steps of two, which interleaves them in one buffer. A failure
        // looks like the end of the sound to the caller.
        if (fluid_synth_write_s16(m_synth, int(maxFrames), out, 0, kChannels, out, 1, kChannels) != FLUID_OK)
            return 0;
        return maxFrames;
    }

private:
    double m_seconds;
    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    fluid_player_t* m_player;
    size_t m_tail = size_t(kReleaseSeconds * kRate);
};

}  // namespace

// A path set in the environment is final: if no such file exists the result is empty, and the
// usual places are not tried.
std::string SoundFontPath()
{
    if (const char* chosen = std::getenv("VELMORA_SOUNDFONT"))
        return Exists(chosen) ? chosen : "";
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"})
        if (Exists(path))
            return path;
    return "";
}

std::unique_ptr<SoundSource> OpenMidiSound(const std::string& path, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (std::streamsize(bytes.size()) > kMaxMidiBytes) {
        if (why)
            *why = "MIDI file too large";
        return nullptr;
    }
    smf::Summary summary;
    // The length found here is needed on every path below, whether the piece is rendered or
    // silent.
    if (!smf::Read(bytes.data(), bytes.size(), summary, why))
        return nullptr;
    const std::string soundFont = SoundFontPath();
    if (soundFont.empty())
        return std::make_unique<SilentMidi>(summary.seconds);

    // FluidSynth's log functions are shared by the whole process, so they are replaced once, for
    // every level.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, Quiet, nullptr);
    });
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    // Turns off the synth's own locking, so calls on one synth must not overlap between threads.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Each step yields null if the one before it failed, so testing the player alone covers all
    // three.
    fluid_synth_t* synth = settings ? new_fluid_synth(settings) : nullptr;
    fluid_player_t* player = synth ? new_fluid_player(synth) : nullptr;
    // The tests run in order and stop at the first failure. The player keeps its own copy of the
    // bytes, so the local vector may go when this function returns.
    if (!player || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED ||
        fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
        if (player)
            delete_fluid_player(player);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
        // The piece is still there: it plays as silence for its length.
        return std::make_unique<SilentMidi>(summary.seconds);
    }
    return std::make_unique<SynthesizedMidi>(summary.seconds, settings, synth, player);
}

}  // namespace quicktime
