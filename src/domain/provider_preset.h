#pragma once

#include "base/record.h"
#include "domain/modes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// A companion connection that the user can add beside one of this provider, such as its speech model.
struct ChildPreset {
    std::string preset_id;
    std::string label;  ///< a locale key
    std::string description;
    std::string model_id;
    std::vector<Capability> capabilities;
    std::vector<Capability> default_for;
    std::int32_t default_priority = 0;  ///< higher wins
};

Fields<ChildPreset> json_fields(Tag<ChildPreset>);

/// How a client speaks to its service. Several providers share one.
enum class WireProtocol { chat, azure, messages, gemini, voice, dictation, custom_api };

constexpr auto enum_names(Tag<WireProtocol>) {
    return std::array{"chat", "azure", "messages", "gemini", "voice", "dictation", "custom_api"};
}

/// A built-in provider as the connection editor offers it. The table is data: resources/providers.
struct ProviderPreset {
    std::string provider_id;
    std::string display_name;
    std::string description;
    std::vector<Capability> capabilities;
    bool requires_auth = true;
    bool requires_endpoint = false;
    std::optional<std::string> default_endpoint_url;
    std::string provider_class = "cloud";  ///< "cloud" or "local"
    bool hidden = false;
    /// Capability name ("llm", "stt", "tts", "sts") to model ids.
    std::map<std::string, std::vector<std::string>> curated_models;
    /// Model id to capability names; "audio" marks a chat model that hears audio.
    std::map<std::string, std::vector<std::string>> model_caps;
    std::optional<std::string> setup_hint;
    std::optional<std::string> api_key_help_url;
    std::vector<std::string> supported_auth_methods{"api_key"};
    std::vector<ChildPreset> child_presets;
    std::optional<std::string> recommended_model;
    bool has_custom_config = false;
    std::optional<std::vector<std::string>> supported_api_formats;
    bool stt_supports_prompts = true;
    std::optional<std::string> stt_fallback_model;
    std::optional<std::uint32_t> stt_fallback_retry_count;
    WireProtocol protocol = WireProtocol::chat;

    [[nodiscard]] bool is_local() const { return provider_class == "local"; }
};

Fields<ProviderPreset> json_fields(Tag<ProviderPreset>);

}  // namespace bw
