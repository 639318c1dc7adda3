/*
 * Turns a provider's audio into takes and the takes of a preview into files. The format chosen
 * from the configuration decides whether raw samples get a WAV header, and the finished take then
 * joins the session that asked for it. When the user closes the preview, the selection is written
 * out from the session's bytes.
 */
#include "infrastructure/audio/audio_takes.h"

#include "domain/provider.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/file_output/save_to_file.h"
#include "locale/translate.h"

#include <algorithm>

namespace bw {
namespace {

constexpr std::uint32_t default_pcm_rate = 44100;

}  // namespace

TakeFormat take_format(const AudioGenConfig& config) {
    const std::string& format = config.output_format;
    // Tested before the format name, so an isolation result is never wrapped, even if the
    // configuration says "pcm_16000".
    if (config.generation_type == AudioGenerationType::audio_isolation) return {"wav", false};
    if (format.starts_with("pcm_")) return {"wav", true};
    return {format.starts_with("wav_") ? "wav" : "mp3", false};
}

std::string take_bytes(const AudioGenResult& result, const TakeFormat& format) {
    if (!format.wrap_pcm) return result.audio;
    return pcm_to_wav(result.audio, result.sample_rate.value_or(default_pcm_rate));
}

bool add_take(AudioPreviewSession& session, std::string_view session_id, AudioTake take) {
    if (session.session_id != session_id) return false;
    // Indexes stay unique when takes arrive out of order: take 5 moves the next index to 6, and a
    // late take 2 leaves it there.
    session.next_take_index = std::max(session.next_take_index, take.index + 1);
    session.takes.push_back(std::move(take));
    return true;
}

std::string file_name_tag(std::string_view tag) {
    std::string safe(tag);
    std::ranges::replace_if(safe, [](char c) { return c == '/' || c == '\\' || c == ':'; }, '_');
    return safe;
}

Result<std::vector<std::string>> save_take_selection(const AudioPreviewSession& session,
                                                     const std::vector<std::uint32_t>& discarded) {
    const auto& config = session.config;
    const std::string tag = file_name_tag(config.unused_tag);
    std::vector<std::string> saved;
    for (const auto& take : session.takes) {
        // No bytes means the take is already on disk, so it is neither written again nor listed in
        // the answer.
        if (take.audio.empty()) continue;
        const bool keep = std::ranges::find(discarded, take.index) == discarded.end();
        if (!keep && !config.keep_unused) continue;
        std::string stem = to_text(take.path.stem());
        if (stem.empty()) stem = "audio";
        std::string extension = to_text(take.path.extension());
        // A path's extension includes its dot: ".mp3" becomes "mp3".
        if (!extension.empty()) extension.erase(0, 1);
        if (!keep)
            stem = config.unused_tag_position == UnusedTagPosition::prefix ? fmt::format("{}_{}", tag, stem)
                                                                           : fmt::format("{}_{}", stem, tag);
        auto written = write_new_file(session.output_folder, stem, extension, take.audio);
        // Stops at the first failure; files written for earlier takes remain.
        if (!written) return fail("{}: {}", translate("error.audio_gen.save_failed"), written.error());
        if (keep) saved.push_back(to_text(*written));
    }
    return saved;
}

}  // namespace bw
