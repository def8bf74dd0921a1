/*
 * Decodes Ogg Vorbis music by reading the whole file into memory and passing it through the Vorbis
 * stream cleaner. The cleaned bytes go to vorbisfile through in-memory read, seek and tell
 * callbacks. The decoder object owns both the byte buffer and the vorbisfile state, so the stream
 * lives as long as decoding does. Reads fold every link of the file into interleaved stereo, and
 * rewinding seeks back to sample 0.
 */
#include "platform/OggDecoder.h"

#include "platform/FileSystem.h"
#include "platform/VorbisHeaders.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ulv {

namespace {

// The cleaned stream in memory, read by the decoding library through its
// callbacks.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    static size_t Read(void* to, size_t size, size_t count, void* self)
    {
        auto* m = static_cast<MemoryStream*>(self);
        if (size == 0) return 0;
        // Only whole items are copied: with size 4 and 10 bytes left, 2 items (8 bytes) are read
        // and the last 2 bytes wait. A result of 0 means the end of the data.
        const size_t n = std::min(count, (m->bytes.size() - m->pos) / size);
        if (n == 0) return 0;
        std::memcpy(to, m->bytes.data() + m->pos, n * size);
        m->pos += n * size;
        return n;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence)
    {
        auto* m = static_cast<MemoryStream*>(self);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                                       : static_cast<int64_t>(m->bytes.size());
        const int64_t to = base + offset;
        // A seek before the start or past the end fails and leaves the position as it was.
        if (to < 0 || to > static_cast<int64_t>(m->bytes.size())) return -1;
        m->pos = static_cast<size_t>(to);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<MemoryStream*>(self)->pos); }
};

class VorbisDecoder final : public OggDecoder {
public:
    VorbisDecoder() = default;
    ~VorbisDecoder() override
    {
        if (m_open) ov_clear(&m_vf);
    }

    bool Open(const std::string& path, std::string& error)
    {
        std::vector<uint8_t> file;
        if (!ReadWholeFile(path, file)) {
            error = "cannot open " + path + ": " + ReadErrorText();
            return false;
        }
        // The decoding library is given only pages in order and headers it
        // can decode with safely: a damaged file is refused or played as far
        // as it is sound, never a signal while the music plays.
        const std::string damage = CleanVorbisStream(file, m_stream.bytes);
        if (!damage.empty()) {
            error = path + " is a damaged Ogg Vorbis file: " + damage;
            return false;
        }
        // No close callback: the bytes belong to m_stream and are freed with the decoder.
        const ov_callbacks callbacks = {&MemoryStream::Read, &MemoryStream::Seek, nullptr, &MemoryStream::Tell};
        if (ov_open_callbacks(&m_stream, &m_vf, nullptr, 0, callbacks) != 0) {
            error = path + " is not an Ogg Vorbis file";
            return false;
        }
        // Set as soon as vorbisfile has accepted the stream, so the destructor clears it even when
        // the checks below fail.
        m_open = true;
        vorbis_info* info = ov_info(&m_vf, -1);
        if (!info || info->channels < 1 || info->rate < 1) {
            error = path + " has no usable Vorbis stream";
            return false;
        }
        m_rate = static_cast<int>(info->rate);
        m_channels = info->channels;
        // A negative result, which is an error code, becomes length 0.
        m_total = ov_pcm_total(&m_vf, -1);
        if (m_total < 0) m_total = 0;
        return true;
    }

    int Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    int64_t TotalFrames() const override { return m_total; }

    int Read(float* stereo, int frames) override
    {
        int done = 0;
        while (done < frames) {
            float** pcm = nullptr;
            int section = 0;
            // Asks for at most the frames still missing. vorbisfile may return fewer, so the loop
            // repeats until the request is filled, the stream ends or an error stops it.
            long n = ov_read_float(&m_vf, &pcm, frames - done, &section);
            if (n == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
            if (n <= 0) break;
            // A chained file may change its channel count between links.
            vorbis_info* info = ov_info(&m_vf, -1);
            int ch = info ? info->channels : m_channels;
            for (long i = 0; i < n; ++i) {
                float l = pcm[0][i];
                // Mono is copied to both sides; channels past the second are not read.
                float r = ch > 1 ? pcm[1][i] : l;
                stereo[2 * (done + i)] = l;
                stereo[2 * (done + i) + 1] = r;
            }
            done += static_cast<int>(n);
        }
        return done;
    }

    bool Rewind() override { return ov_pcm_seek(&m_vf, 0) == 0; }

private:
    MemoryStream m_stream;
    OggVorbis_File m_vf = {};
    bool m_open = false;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_total = 0;
};

}  // namespace

std::unique_ptr<OggDecoder> OpenOggFile(const std::string& path, std::string& error)
{
    auto dec = std::make_unique<VorbisDecoder>();
    if (!dec->Open(path, error)) return nullptr;
    return dec;
}

}  // namespace ulv
