// Ogg Vorbis fixtures made in the test with libvorbisenc, and vorbisfile's own decode of
// them to compare with what the engine plays.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ogg_fixture {

// A tone (two sines, one per channel when stereo) of frames frames.
inline std::vector<int16_t> Tone(int channels, long rate, long frames) {
    // Samples are interleaved, and the two sines peak at 12000 + 3000 = 15000 together, so the
    // cast to 16 bits cannot overflow.
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[i * channels + c] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / rate) +
                                                         3000 * std::sin(2 * M_PI * 97.0 * i / rate));
    return pcm;
}

// Encodes interleaved 16-bit PCM as Ogg Vorbis (quality 0.3), with a comment when one is given.
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm, int channels, long rate,
                                   const std::string& commentText = "") {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    if (!commentText.empty()) vorbis_comment_add_tag(&vc, "COMMENT", commentText.c_str());
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);

    std::vector<uint8_t> out;
    // A page only points into the stream state's own memory, which later calls on that state may
    // reuse, so header and body are copied out at once.
    auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing instead of waiting for full pages ends the header pages here, so that the first
    // audio packet starts on a fresh page, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);

    long frames = static_cast<long>(pcm.size()) / channels;
    const long kChunk = 4096;
    // The loop makes one pass beyond the data to signal the end. For 60000 frames it submits 14
    // chunks of 4096 and one of 2656, then n is -1440 and the end is marked.
    for (long at = 0;; at += kChunk) {
        long n = std::min(kChunk, frames - at);
        if (n <= 0) {
            // Zero samples tells the encoder that the input is over; it then marks the last
            // packet, whose position lets a decoder trim to the exact frame count.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = pcm[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
        }
        bool eos = false;
        // One chunk may complete no block or several, so blocks, packets and pages are each
        // drained before more input goes in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    put(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n <= 0 || eos) break;
    }
    while (ogg_stream_flush(&os, &page)) put(page);
    // The states are cleared in the reverse order of their setup, with vi last because vd refers
    // to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // fclose runs even after a short write, and its result counts because buffered data may fail
    // only then.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// vorbisfile's decode of a whole file: 16-bit little-endian signed, as the engine asks.
inline std::vector<int16_t> Decode(const std::string& path, long* rate = nullptr, int* channels = nullptr) {
    OggVorbis_File vf;
    std::vector<int16_t> pcm;
    if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
    vorbis_info* vi = ov_info(&vf, -1);
    if (rate) *rate = vi->rate;
    if (channels) *channels = vi->channels;
    char buffer[8192];
    int section;
    long n;
    // ov_read gives a byte count, 0 at the end and a negative value for a gap or damaged data,
    // which is skipped.
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0) {
        if (n < 0) continue;
        size_t at = pcm.size();
        pcm.resize(at + n / 2);
        std::memcpy(pcm.data() + at, buffer, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return pcm;
}

}  // namespace ogg_fixture
