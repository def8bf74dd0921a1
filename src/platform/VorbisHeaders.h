// A check of the header packets of every Vorbis stream in an Ogg file, made
// before the decoding library is given the file. The library trusts the
// setup header it parses: a damaged one can make it divide by zero, loop
// without end or read through a null table while it decodes audio. The
// check reads the headers as the Vorbis format lays them out and refuses
// what the library could not decode safely: a codebook without dimensions,
// a vector quantisation that a residue or floor needs but its book lacks,
// a partition scheme its phrase book cannot name, and every reference out
// of range.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv {

// Checks one Vorbis setup header packet (type 5) for a stream of `channels`
// channels. Returns an empty string when the library can decode with it,
// otherwise what is wrong.
std::string CheckVorbisSetup(std::span<const uint8_t> packet, int channels);

// Makes from the bytes of an Ogg file the stream the decoding library is
// given: the pages it would accept (capture pattern found, checksum right),
// in links of one Vorbis stream each, the pages of a link in their sequence
// (a gap of lost pages stays) with granule positions that never go back.
// A page that comes again or goes back, pages of no link (junk, another
// codec, a link that has ended) and a link whose three headers are not all
// there are left out. The headers
// of every link are checked (CheckVorbisSetup): an empty string when every
// link is sound, otherwise what is wrong (and `out` is emptied).
std::string CleanVorbisStream(std::span<const uint8_t> file, std::vector<uint8_t>& out);

}  // namespace ulv
