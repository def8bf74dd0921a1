#include "platform/OggDecoder.h"

#include "platform/FileSystem.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace ulv {

namespace {

class VorbisDecoder final : public OggDecoder {
public:
    VorbisDecoder() = default;
    ~VorbisDecoder() override
    {
        if (m_open) ov_clear(&m_vf);
    }

    bool Open(const std::string& path, std::string& error)
    {
        FILE* f = OpenRegularFile(path, "rb");
        if (!f) {
            error = "cannot open " + path + ": " + ReadErrorText();
            return false;
        }
        // On success the file belongs to vorbisfile, which closes it.
        int rc = ov_open_callbacks(f, &m_vf, nullptr, 0, OV_CALLBACKS_DEFAULT);
        if (rc != 0) {
            std::fclose(f);
            error = path + " is not an Ogg Vorbis file";
            return false;
        }
        m_open = true;
        vorbis_info* info = ov_info(&m_vf, -1);
        if (!info || info->channels < 1 || info->rate < 1) {
            error = path + " has no usable Vorbis stream";
            return false;
        }
        m_rate = static_cast<int>(info->rate);
        m_channels = info->channels;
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
            long n = ov_read_float(&m_vf, &pcm, frames - done, &section);
            if (n == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
            if (n <= 0) break;
            // A chained file may change its channel count between links.
            vorbis_info* info = ov_info(&m_vf, -1);
            int ch = info ? info->channels : m_channels;
            for (long i = 0; i < n; ++i) {
                float l = pcm[0][i];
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
