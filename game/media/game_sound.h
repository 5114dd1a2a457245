// The game's sound: music on stream channel 0, effects on 1 and 2, the voice on 3, all
// Ogg Vorbis members of the sound archive ("bgm/", "se/", "voice/" + name + ".ogg"). The
// switches and volumes of GameSettings decide the levels; music asked for again while it
// plays goes on; voices stay silent while the player skips. The commands, the runtime, the
// screens and the sound settings dialog play through these calls.
#pragma once

#include <cstdint>

struct IArchive;
struct GameSettingsRecord;

// Channels of the sound manager as the game uses them.
enum : int {
    kBgmChannel = 0,
    kSe1Channel = 1,
    kSe2Channel = 2,
    kVoiceChannel = 3,
};

// Levels 0..255 for VolumeToAttenuation, 0 when the group's switch is off. Music and
// effects: (volume x 255 / 100) / 10, so never above 25; voice: volume x 255 / 100.
int BgmLevel(const GameSettingsRecord& settings);
int VoiceLevel(const GameSettingsRecord& settings);
int SeLevel(const GameSettingsRecord& settings);
// The level of a volume (0..100) whatever the switch: music and effects, and voice.
int MusicOrEffectLevel(int volume);
int VoiceVolumeLevel(int volume);

// Plays name + ".ogg" of the archive on the channel; the stream key, or -1 when it is
// missing, cannot be decoded or sound is off (nothing is reported). A member stored
// packed in the archive is unpacked into memory once and played from there.
int OpenOggStream(const char16_t* name, IArchive* archive, int channel, int loop, int frequencyFactor, int attenuation,
                  int pan);

// Channel 0: music "bgm/" + name, looping; the same name (ignoring case) still playing
// goes on without a restart. Channel 3: voice "voice/" + name, once; without force it
// stops the previous voice and stays silent while SkipMode is set or a skip key is held.
// The name is kept in ChannelTrack (cut at a character boundary to fit).
void PlayBgmOrVoice(int channel, const char16_t* name, int force);
// Effect "se/" + name on channel 1 or 2, looping when loop is not 0; what played there stops.
void PlaySe(int channel, const char16_t* name, int loop);
// The sound settings dialog's test voice "V_TEST": played even while the voice switch is
// off or the player skips, at the voice level of settings (the dialog's copy).
void PlayTestVoice(const GameSettingsRecord& settings);

// The volume of what plays now on the group's channels: the level of the group's volume
// in GameSettings when on is not 0, else silent. No restart.
void ApplyBgmSwitch(int on);
void ApplyVoiceSwitch(int on);
void ApplySeSwitch(int on);

// Stops the four stream channels.
void StopAllSounds();
// Empties the four ChannelTrack names.
void ClearChannelTracks();
