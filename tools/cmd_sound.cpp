// velm-tool sound: plays an Ogg Vorbis member through the engine's own path (stream reader,
// Ogg stream control, sound manager, mixer) on the headless output and writes what was
// mixed as a 16-bit stereo WAV file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/text.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "tools/archive_arg.h"
#include "tools/tool.h"

namespace {

const char kUsage[] =
    "velm-tool sound play ARCHIVE-OR-FOLDER MEMBER OUT.wav [--loop SECONDS] [--rate HZ]\n"
    "  plays MEMBER (an .ogg) on channel 0 at 0 dB until it ends (or for SECONDS, looping)\n"
    "  at the stream's own rate (or HZ) and writes the mix to OUT.wav\n";

// Stereo frames a WAV file holds at most.
constexpr uint64_t kMaxWavFrames = platform::WavFileWriter::kMaxDataBytes / 4;

struct PlayOptions {
    std::string archive, member, out;
    double loopSeconds = -1;  // below 0: play once
    long rate = 0;            // 0: the stream's own
};

std::string FormatSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

bool ParseNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0;
}

bool ParsePlay(const std::vector<std::string>& args, PlayOptions* o, std::string* error) {
    std::vector<std::string> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        double v;
        if ((a == "--loop" || a == "--rate") && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], &v) || v < 0) {
                *error = a + " needs a number, not '" + args[i] + "'";
                return false;
            }
            if (a == "--loop") o->loopSeconds = v;
            else o->rate = static_cast<long>(std::min(v, platform::kFrequencyMax + 1.0));  // above: refused below
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 3) {
        *error = "usage: " + std::string(kUsage, std::string(kUsage).find('\n'));
        return false;
    }
    o->archive = rest[0];
    o->member = rest[1];
    o->out = rest[2];
    if (o->rate != 0 && (o->rate < platform::kFrequencyMin || o->rate > platform::kFrequencyMax)) {
        *error = "--rate must be within " + std::to_string(platform::kFrequencyMin) + ".." +
                 std::to_string(platform::kFrequencyMax) + " Hz";
        return false;
    }
    return true;
}

// A --loop length must fit a WAV file at the rate it is rendered at.
bool CheckLoopLength(double seconds, uint32_t rate, std::string* error) {
    if (seconds < 0 || seconds * rate + 0.5 <= static_cast<double>(kMaxWavFrames)) return true;
    *error = "--loop " + FormatSeconds(seconds) + " at " + std::to_string(rate) +
             " Hz makes more than a WAV file holds (4 GiB): at most " +
             FormatSeconds(static_cast<double>(kMaxWavFrames / rate)) + " seconds";
    return false;
}

// The stream's own rate, from a control opened only to read its format; 0 when it does not open.
uint32_t StreamRate(IArchive* archive, const std::u16string& member) {
    IStreamControl* control = CreateOggStreamControl(CreateStreamArchiveReader(archive));
    if (!control) return 0;
    uint32_t rate = control->Open(member.c_str()) ? control->GetFormat().nSamplesPerSec : 0;
    control->Release();
    return rate;
}

// Renders until the stream ends, or for the given frames; appends the mix to the file.
// False with the reason on a write error, or when the stream goes on past what a WAV file
// holds.
bool RenderStream(int key, double seconds, uint32_t rate, platform::WavFileWriter* wav, std::string* error) {
    platform::HeadlessSoundDevice* device = GetSoundDevice()->AsHeadless();
    uint64_t limit = seconds >= 0 ? static_cast<uint64_t>(seconds * rate + 0.5) : kMaxWavFrames;
    uint64_t done = 0;
    std::vector<int16_t> mix;
    bool ok = true;
    while (ok && done < limit && (seconds >= 0 || IsStreamPlaying(key))) {
        uint64_t n = std::min<uint64_t>(rate / 100 ? rate / 100 : 1, limit - done);
        mix.clear();
        device->Render(static_cast<size_t>(n), &mix);
        ok = wav->Append(mix.data(), static_cast<size_t>(n));
        done += n;
    }
    if (ok && seconds < 0 && IsStreamPlaying(key)) {
        *error = "the stream is longer than a WAV file holds (4 GiB)";
        ok = false;
    }
    StopStream(key);
    return ok;
}

int Play(const std::vector<std::string>& args) {
    PlayOptions o;
    std::string error;
    if (!ParsePlay(args, &o, &error)) return tool::Fail(error);
    ComPtr<IArchive> archive = tool::OpenArchiveArg(o.archive, &error);
    if (!archive) return tool::Fail(error);
    std::u16string member = platform::Utf8ToUtf16(o.member);
    uint32_t rate = o.rate ? static_cast<uint32_t>(o.rate) : StreamRate(archive.Get(), member);
    if (rate == 0) return tool::Fail("no Ogg Vorbis stream '" + o.member + "' in '" + o.archive + "'");
    if (!CheckLoopLength(o.loopSeconds, rate, &error)) return tool::Fail(error);

    platform::UseHeadlessSound(true);
    SoundConfig config = {1, static_cast<int32_t>(rate), 2, 16, 2, 0, 0};
    if (SoundInit(nullptr, config) != 0 || !IsSoundEnabled()) return tool::Fail("the sound output does not start");
    int key = PlayStream(archive.Get(), member.c_str(), 0, o.loopSeconds >= 0 ? 1 : 0, 4096, 0, 0);
    if (key == -1) {
        SoundShutdown();
        return tool::Fail("cannot play '" + o.member + "' (not an Ogg Vorbis stream the engine plays)");
    }
    // The WAV goes beside its place and replaces the old file only when it is whole.
    platform::WavFileWriter wav;
    bool opened = wav.Open(o.out, rate, 2, true);
    bool ok = opened && RenderStream(key, o.loopSeconds, rate, &wav, &error);
    SoundShutdown();
    if (!ok) {
        wav.Abandon();
        return tool::Fail(!error.empty() ? error
                          : !opened      ? tool::CannotWrite(o.out)
                                         : "cannot write '" + o.out + "'; any old file is left whole");
    }
    if (!wav.Close()) return tool::Fail("cannot write '" + o.out + "'; any old file is left whole");
    return 0;
}

int Sound(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "play") return Play(args);
    return tool::Fail("usage:\n" + std::string(kUsage));
}

}  // namespace

VELM_TOOL_GROUP(sound, "sound", "play an Ogg Vorbis member through the engine's mixer into a WAV file", kUsage, Sound);
