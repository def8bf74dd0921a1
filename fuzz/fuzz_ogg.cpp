// Ogg Vorbis music through the player's decoder from arbitrary bytes: the
// file is handed over as a path, as the player opens it, and decoded for a
// bounded number of frames, rewound (the decoder sets itself up again) and
// decoded once more, as a looping piece is.
#include "platform/OggDecoder.h"

#include <string>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = ::memfd_create("fuzz.ogg", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        std::string error;
        if (auto ogg = ulv::OpenOggFile("/proc/self/fd/" + std::to_string(fd), error)) {
            float buf[2 * 1024];
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < 64 && ogg->Read(buf, 1024) > 0; ++i) {
                }
                if (!ogg->Rewind()) break;
            }
        }
    }
    ::close(fd);
    return 0;
}
