// The game's sound (see game_sound.h).
#include "game/media/game_sound.h"

#include <cstdlib>
#include <string>

#include "app/input.h"
#include "app/settings.h"
#include "game/state/game_state.h"
#include "lib/archive.h"
#include "script/script_text.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "sound/streamreader.h"

namespace {

// Plays music, voice and effects from the sound archive on numbered stream channels. A request
// becomes a member path with its folder and ".ogg", the user's switch and volume become an
// attenuation, and the stream is started either from the archive or from an unpacked copy in
// memory. For music and voice the track name is also kept in the run's ChannelTrack, which lets a
// repeated request leave a playing track alone.
constexpr int kFrequencyFactor = 4096;

int Attenuation(int level) { return VolumeToAttenuation(level); }

// The name as ChannelTrack holds it: at most 19 units, never half a surrogate pair.
std::u16string TrackName(const char16_t* name) {
    // Stored and requested names must go through the same cut, or a long name would never equal
    // its stored form. With 25 units, 19 are kept, or 18 when the 19th is a high surrogate.
    std::u16string track(name ? name : u"");
    size_t keep = kChannelTrackUnits - 1;
    if (track.size() > keep) {
        if (track[keep - 1] >= 0xD800 && track[keep - 1] <= 0xDBFF) --keep;
        track.resize(keep);
    }
    return track;
}

void StoreTrack(int channel, const std::u16string& track) {
    char16_t* entry = Game().Run.ChannelTrack[channel];
    track.copy(entry, kChannelTrackUnits - 1);
    // The track must already be cut by TrackName: its size is used as the index of the terminator.
    entry[track.size()] = 0;
}

// The name alone proves nothing, since it is stored before the stream is opened and stays there if
// that fails; the channel's state must agree.
bool IsTrackPlaying(int channel, const std::u16string& track) {
    return GetStreamState(GetChannelKey(channel)) == 1 &&
           EqualsIgnoreCase(Game().Run.ChannelTrack[channel], track.c_str());
}

// A packed member: unpacked whole into memory and played from the copy.
int PlayUnpackedStream(IArchive* archive, const char16_t* path, int channel, int loop, int frequencyFactor,
                       int attenuation, int pan) {
    if (!IsSoundEnabled()) return -1;
    uint64_t size = 0;
    void* data = ReadArchiveMember(archive, path, nullptr, 0, &size);
    if (!data) return -1;
    IStreamControl* control = CreateOggStreamControl(CreateStreamMemoryReader(data, size));
    if (!control) return -1;
    int key = -1;
    if (control->Open(path)) key = StartStreamChannel(channel, control, frequencyFactor, attenuation, pan, loop);
    // A key of -1 means that either the open or the start failed and no channel took the control,
    // so it is released here.
    if (key == -1) control->Release();
    return key;
}

void SetChannelVolume(int channel, int level) { SetStreamVolume(GetChannelKey(channel), Attenuation(level)); }

}  // namespace

// The scale is 0 to 25 and both divisions round down: 50 gives 127, then 12. Voice skips the last
// division and reaches 255, so the two kinds of level are not interchangeable.
int MusicOrEffectLevel(int volume) { return (volume * 255 / 100) / 10; }
int VoiceVolumeLevel(int volume) { return volume * 255 / 100; }

int BgmLevel(const GameSettingsRecord& settings) {
    return settings.m_bBgmOn ? MusicOrEffectLevel(settings.m_byBgmVolume) : 0;
}

int VoiceLevel(const GameSettingsRecord& settings) {
    return settings.m_bVoiceOn ? VoiceVolumeLevel(settings.m_byVoiceVolume) : 0;
}

int SeLevel(const GameSettingsRecord& settings) {
    return settings.m_bSeOn ? MusicOrEffectLevel(settings.m_bySeVolume) : 0;
}

int OpenOggStream(const char16_t* name, IArchive* archive, int channel, int loop, int frequencyFactor, int attenuation,
                  int pan) {
    std::u16string path = std::u16string(name ? name : u"") + u".ogg";
    if (archive && archive->IsCompressed(path.c_str()))
        return PlayUnpackedStream(archive, path.c_str(), channel, loop, frequencyFactor, attenuation, pan);
    return PlayStream(archive, path.c_str(), channel, loop, frequencyFactor, attenuation, pan);
}

void PlayBgmOrVoice(int channel, const char16_t* name, int force) {
    const bool voice = channel == kVoiceChannel;
    int key = GetChannelKey(channel);
    // This comes before force is looked at, so even a forced voice is silent while the switch is
    // off.
    if (voice && !GameSettings.m_bVoiceOn) {
        StopStream(key);
        return;
    }
    if (voice && !force) {
        // Stopping before the skip test cuts off the previous line even when the new one is not
        // going to be played.
        StopStream(key);
        if (Game().Modes.SkipMode != SKIP_OFF || (InputState.m_uHeld & IN_SKIP_MASK)) return;
    }
    std::u16string track = TrackName(name);
    // Asking again for the music already playing lets it run on instead of starting over.
    if (IsTrackPlaying(channel, track)) return;
    StopStream(GetChannelKey(channel));
    int level = voice ? VoiceLevel(GameSettings) : BgmLevel(GameSettings);
    StoreTrack(channel, track);
    std::u16string member = std::u16string(voice ? u"voice/" : u"bgm/") + (name ? name : u"");
    OpenOggStream(member.c_str(), Game().Session.SoundArchive, channel, voice ? 0 : 1, kFrequencyFactor,
                  Attenuation(level), 0);
}

void PlaySe(int channel, const char16_t* name, int loop) {
    StopStream(GetChannelKey(channel));
    std::u16string member = u"se/" + std::u16string(name ? name : u"");
    OpenOggStream(member.c_str(), Game().Session.SoundArchive, channel, loop, kFrequencyFactor,
                  Attenuation(SeLevel(GameSettings)), 0);
}

void PlayTestVoice(const GameSettingsRecord& settings) {
    // Without this stop, a second test during the first would be taken for the same track and not
    // restart.
    StopStreamChannel(kVoiceChannel);
    uint8_t wasOn = GameSettings.m_bVoiceOn;
    // PlayBgmOrVoice reads the global switch, so it is turned on just for the call. Force gets the
    // sample past the skip test.
    GameSettings.m_bVoiceOn = 1;
    PlayBgmOrVoice(kVoiceChannel, u"V_TEST", 1);
    GameSettings.m_bVoiceOn = wasOn;
    // The stream started at the global volume; this applies the level of the settings passed in,
    // which is 0 if their voice switch is off.
    SetChannelVolume(kVoiceChannel, VoiceLevel(settings));
}

// Only the volume changes: the music runs on at level 0 and is heard again from where it has got
// to.
void ApplyBgmSwitch(int on) { SetChannelVolume(kBgmChannel, on ? MusicOrEffectLevel(GameSettings.m_byBgmVolume) : 0); }

void ApplyVoiceSwitch(int on) {
    SetChannelVolume(kVoiceChannel, on ? VoiceVolumeLevel(GameSettings.m_byVoiceVolume) : 0);
}

void ApplySeSwitch(int on) {
    int level = on ? MusicOrEffectLevel(GameSettings.m_bySeVolume) : 0;
    SetChannelVolume(kSe1Channel, level);
    SetChannelVolume(kSe2Channel, level);
}

void StopAllSounds() {
    for (int channel = 0; channel < kStreamChannelCount; ++channel) StopStreamChannel(channel);
}

// Emptying the names makes the next request for a named track start it, even if that track is
// still playing.
void ClearChannelTracks() {
    for (char16_t* track : Game().Run.ChannelTrack) track[0] = 0;
}
