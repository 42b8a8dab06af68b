/*
 * Plays one sound on a worker thread, which moves pieces from the source to an output opened on
 * first use. The calling thread steers it through atomic flags and joins the worker before
 * touching the source. A finished sound stays finished until Rewind opens a fresh source.
 */
#include "platform/quicktime/MoviePlayback.h"

#include <vector>

namespace quicktime {
namespace {
// A piece of about 23 ms at 44.1 kHz: a stop is noticed within one piece.
constexpr size_t kPieceFrames = 1024;
}  // namespace

MoviePlayback::MoviePlayback(std::string path, std::unique_ptr<SoundSource> source)
    : m_path(std::move(path)), m_source(std::move(source)), m_rate(m_source->Rate()),
      m_channels(m_source->Channels()), m_seconds(m_source->Seconds())
{
}

MoviePlayback::~MoviePlayback()
{
    Join();
}

void MoviePlayback::Start()
{
    if (m_worker.joinable() || m_done)
        return;
    m_stop = false;
    m_worker = std::thread([this] { Play(); });
}

void MoviePlayback::Pause()
{
    Join();
}

bool MoviePlayback::Rewind()
{
    const bool wasPlaying = m_worker.joinable() && !m_done;
    Join();
    // A source cannot go back, so the file is opened anew; if that fails, the old source stays.
    auto fresh = OpenSoundSource(m_path);
    if (!fresh)
        return false;
    m_source = std::move(fresh);
    m_frames = 0;
    m_done = false;
    m_failed = false;
    if (wasPlaying)
        Start();
    return true;
}

void MoviePlayback::Join()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void MoviePlayback::Play()
{
    if (!m_sink) {
        m_sink = OpenAudioSink(m_rate, m_channels);
        m_throughDevice = m_sink->IsDevice();
    }
    std::vector<int16_t> piece(kPieceFrames * size_t(m_channels));
    while (!m_stop) {
        const size_t got = m_source->Read(piece.data(), kPieceFrames);
        if (got == 0) {
            m_sink->Drain();
            m_done = true;
            return;
        }
        if (!m_sink->Write(piece.data(), got)) {
            m_failed = true;
            m_done = true;
            return;
        }
        m_frames += got;
    }
    // Reached only on a stop. The output is kept for the next Start.
    m_sink->Drop();
}

}  // namespace quicktime
