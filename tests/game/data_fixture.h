// A game's data built in the test: the three archives (or the development folders) with
// the parts picture, the two system sounds, "config.xml", "iv.txt" and a start script,
// written into a folder the way a player's installation holds them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lib/archivewriter.h"
#include "tests/game/game_fixture.h"
#include "tests/test_files.h"
#include "tests/title_clicks.h"

namespace game_test {

// A PCM WAV of 16-bit stereo silence, as the system sounds are.
inline std::vector<uint8_t> SilentWav(uint32_t frames = 64) {
    auto le = [](std::vector<uint8_t>* out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    uint32_t data = frames * 4;
    std::vector<uint8_t> w;
    for (char c : std::string("RIFF")) w.push_back(static_cast<uint8_t>(c));
    le(&w, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
    le(&w, 16, 4);
    le(&w, 1, 2);
    le(&w, 2, 2);
    le(&w, 22050, 4);
    le(&w, 22050 * 4, 4);
    le(&w, 4, 2);
    le(&w, 16, 2);
    for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
    le(&w, data, 4);
    w.resize(w.size() + data, 0);
    return w;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Every part of "config.xml" the start-up reads.
inline std::string MinimalConfig() {
    return "<config><system><name first='Yuu' last='Takagi'/><title menu='520,300'/><ending credit='1'/>"
           "<bgm mode='title' name='BGM01'/><bgm mode='cgmode' name='BGM02'/>"
           "<chr><pos name='*' x='400'/></chr><chl><pos name='*' x='400'/></chl>"
           "<backlog><face chr='A' number='1'/></backlog></system></config>";
}
// MinimalConfig with one piece of it replaced.
inline std::string MinimalConfigWith(const std::string& piece, const std::string& replacement) {
    std::string config = MinimalConfig();
    const size_t at = config.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    if (at != std::string::npos) config.replace(at, piece.size(), replacement);
    return config;
}

// Writes a DPK archive (version 6) of the members to path.
inline void WriteArchive(const std::string& path, const Members& members) {
    DpkNode root;
    root.directory = true;
    for (const auto& [name, bytes] : members) AddDpkMember(&root, name, bytes);
    std::vector<uint8_t> dpk;
    std::string error;
    ASSERT_TRUE(WriteDpkArchive(root, DpkWriteOptions{6, DpkCompression::None, false}, &dpk, &error)) << error;
    ASSERT_TRUE(ogg_fixture::WriteFile(path, dpk)) << path;
}

// The script members of a data set: "iv.txt", "config.xml", "_start.txt", and the brand
// logo and title sheet the screens before the story show.
inline Members ScriptMembers(const std::string& startScript) {
    return {{"iv.txt", Bytes("")},
            {"config.xml", Bytes(MinimalConfig())},
            {"_start.txt", Bytes(startScript)},
            {"brand.png", SolidPng(800, 600, 250, 250, 250)},
            {"title/title.png", SolidPng(800, 1184, 40, 60, 90)}};
}

using velm_test::TitleClicks;

// The three archives in folder; skip names one that is left out. The script archive's
// members are replaced by those of the same name in changed, and the others of it added.
inline void WriteDataArchives(const std::string& folder, const std::string& startScript, const std::string& skip = "",
                              const Members& changed = {}) {
    std::filesystem::create_directories(folder);
    Members system = {
        {"SYSTEM.png", SolidPng(800, 600, 200, 200, 200)}, {"SUBMIT.WAV", SilentWav()}, {"CANCEL.WAV", SilentWav()}};
    Members script = ScriptMembers(startScript);
    for (const auto& member : changed) {
        auto same = std::find_if(script.begin(), script.end(), [&](const auto& m) { return m.first == member.first; });
        if (same != script.end()) same->second = member.second;
        else script.push_back(member);
    }
    if (skip != "system.dpk") WriteArchive(folder + "/system.dpk", system);
    if (skip != "script.dpk") WriteArchive(folder + "/script.dpk", script);
    if (skip != "sound.dpk") WriteArchive(folder + "/sound.dpk", {{"se/none.txt", Bytes("-")}});
}

// The development folders "script/data" and "script/sound" in folder.
inline void WriteDataFolders(const std::string& folder, const std::string& startScript) {
    std::filesystem::create_directories(folder + "/script/data");
    std::filesystem::create_directories(folder + "/script/sound");
    for (const auto& [name, bytes] : ScriptMembers(startScript)) {
        const std::string path = folder + "/script/data/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
}

}  // namespace game_test
