/*
 * Checks how the takes of a preview session are kept, dropped or marked, and how generated audio
 * becomes the bytes of a file. A session is built in memory with its takes pointing into a
 * temporary folder; a test may put other files there first, saves a selection, then compares the
 * folder's names and contents.
 */
#include "infrastructure/audio/audio_takes.h"

#include "domain/provider.h"
#include "infrastructure/audio/wav.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace bw {
namespace {

// Writes nothing to disk: the three takes carry their bytes, "take 1" to "take 3", and only name
// the paths where they would go.
AudioPreviewSession session_in(const TempDir& folder) {
    AudioPreviewSession session;
    session.session_id = "2026-03-01_154502";
    session.output_folder = folder.path();
    for (std::uint32_t index = 1; index <= 3; ++index)
        session.takes.push_back({folder / fmt::format("hello_{}.mp3", index),
                                 fmt::format("hello_{}.mp3", index), fmt::format("take {}", index), index});
    session.next_take_index = 4;
    return session;
}

std::vector<std::string> files_in(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(to_text(entry.path().filename()));
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
}

TEST(AudioTakes, KeptTakesAreSavedAndDiscardedOnesDropped) {
    TempDir folder;
    folder.write("hello_1.mp3", "someone else's");
    // The second argument lists the takes to discard, so 2 leaves takes 1 and 3.
    const auto saved = save_take_selection(session_in(folder), {2}).value();
    ASSERT_EQ(saved.size(), 2U);
    // A file that appeared meanwhile is not overwritten; the take moves to a free name.
    EXPECT_EQ(folder.read("hello_1.mp3"), "someone else's");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"hello_1.mp3", "hello_1_1.mp3", "hello_3.mp3"}));
    EXPECT_EQ(folder.read("hello_1_1.mp3"), "take 1");
}

TEST(AudioTakes, UnusedTakesAreMarkedWithATagThatStaysInTheFolder) {
    TempDir folder;
    auto session = session_in(folder);
    session.config.keep_unused = true;
    // Slashes and the colon become underscores, so the tag cannot lead out of the folder:
    // "../../old:er" ends up as ".._.._old_er".
    session.config.unused_tag = "../../old:er";
    session.config.unused_tag_position = UnusedTagPosition::suffix;
    folder.write("hello_2_.._.._old_er.mp3", "earlier");
    const auto saved = save_take_selection(session, {2, 3}).value();
    // Marked takes are written too, but only the kept take 1 counts as saved.
    EXPECT_EQ(saved.size(), 1U);
    EXPECT_EQ(folder.read("hello_2_.._.._old_er.mp3"), "earlier");
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{"hello_1.mp3", "hello_2_.._.._old_er.mp3",
                                        "hello_2_.._.._old_er_1.mp3", "hello_3_.._.._old_er.mp3"}));
}

TEST(AudioTakes, ATakeJoinsOnlyTheSessionItWasMadeFor) {
    TempDir folder;
    auto session = session_in(folder);
    // A take for another session id is refused and leaves the session as it was.
    EXPECT_FALSE(add_take(session, "2026-03-01_150000", {folder / "late.mp3", "late.mp3", "x", 4}));
    EXPECT_TRUE(add_take(session, session.session_id, {folder / "more.mp3", "more.mp3", "x", 4}));
    EXPECT_EQ(session.takes.size(), 4U);
    EXPECT_EQ(session.next_take_index, 5U);
}

TEST(AudioTakes, PcmIsWrappedAndOtherFormatsKeepTheirBytes) {
    AudioGenConfig config;
    config.output_format = "pcm_24000";
    const auto pcm = take_format(config);
    EXPECT_EQ(pcm.extension, "wav");
    const std::string wav = take_bytes({"\x01\x02", 24000}, pcm);
    // 44 bytes of header and one 2-byte sample.
    EXPECT_EQ(wav.size(), 46U);
    // Without a rate from the reply, 44100 is used, not the 24000 in the format's name.
    EXPECT_EQ(take_bytes({"\x01\x02", std::nullopt}, pcm), pcm_to_wav("\x01\x02", 44100));
    config.output_format = "mp3_44100_128";
    EXPECT_EQ(take_format(config).extension, "mp3");
    EXPECT_EQ(take_bytes({"ID3", std::nullopt}, take_format(config)), "ID3");
    config.output_format = "wav_44100";
    EXPECT_EQ(take_format(config).extension, "wav");
    config.output_format = "pcm_16000";
    config.generation_type = AudioGenerationType::audio_isolation;
    // Audio isolation is not wrapped even when the settings name a PCM format.
    EXPECT_FALSE(take_format(config).wrap_pcm);
}

}  // namespace
}  // namespace bw
