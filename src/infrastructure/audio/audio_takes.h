#pragma once

#include "base/file_io.h"
#include "base/result.h"
#include "domain/action_audio.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

struct AudioGenResult;

/// One generated version of an audio action's output.
struct AudioTake {
    Path path;
    std::string file_name;
    /// Held while the take lives only in the preview; empty once its file is written.
    std::string audio;
    std::uint32_t index = 0;
};

/// What a generation works on: a text to speak or describe, or a recording to change.
struct AudioGenInput {
    std::string text;
    std::optional<std::string> audio;
};

/// The one preview of generated takes that can be open at a time.
struct AudioPreviewSession {
    /// Kept for further takes.
    AudioGenInput input;
    AudioGenConfig config;
    std::string session_id;
    std::string action_name;
    std::string connection_id;
    Path output_folder;
    std::vector<AudioTake> takes;
    std::uint32_t next_take_index = 1;
};

/// How a take is stored: PCM gets a WAV header, everything else keeps the provider's bytes.
struct TakeFormat {
    std::string extension;
    bool wrap_pcm = false;
};

TakeFormat take_format(const AudioGenConfig& config);

/// The bytes to store for what the provider returned.
std::string take_bytes(const AudioGenResult& result, const TakeFormat& format);

/// Adds a take made for `session_id`; a take made for an earlier preview is dropped. Answers whether it
/// joined.
bool add_take(AudioPreviewSession& session, std::string_view session_id, AudioTake take);

/// Saves the takes that the user kept under free names, and the others too, marked with the configured
/// tag, when the configuration keeps unused takes. Nothing is overwritten. Answers the kept takes' paths.
Result<std::vector<std::string>> save_take_selection(const AudioPreviewSession& session,
                                                     const std::vector<std::uint32_t>& discarded);

/// The tag as a part of a file name: separators and ":" become "_", so it cannot lead out of the folder.
std::string file_name_tag(std::string_view tag);

}  // namespace bw
