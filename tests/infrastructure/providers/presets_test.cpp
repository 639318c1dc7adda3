#include "base/json.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

const ProviderPreset& preset(std::string_view id) {
    static const auto presets = builtin_presets();
    const auto found = std::ranges::find(presets, id, &ProviderPreset::provider_id);
    if (found == presets.end()) throw std::logic_error("no preset " + std::string(id));
    return *found;
}

TEST(Presets, FollowTheTableInDisplayOrder) {
    std::vector<std::string> ids;
    for (const auto& each : builtin_presets()) ids.push_back(each.provider_id);
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "openai",     "anthropic",  "google",       "mistral",       "deepseek",
                       "perplexity", "openrouter", "azure-openai", "elevenlabs",    "iflytek",
                       "custom_api", "ollama",     "lm-studio",    "foundry-local", "jan",
                       "gpt4all",    "vllm",       "localai",      "llamacpp",      "openai-compat-local"}));
    for (const auto& each : builtin_presets()) {
        const bool local = each.provider_class == "local";
        EXPECT_EQ(each.requires_auth, !local && each.provider_id != "custom_api") << each.provider_id;
        EXPECT_EQ(each.requires_endpoint, local || each.provider_id == "azure-openai") << each.provider_id;
        EXPECT_TRUE(!local || !each.recommended_model) << each.provider_id;
    }
}

TEST(Presets, DeriveModelsChildrenAndHintsFromTheirRow) {
    const auto& openai = preset("openai");
    EXPECT_EQ(openai.recommended_model, "gpt-5.2");
    EXPECT_EQ(openai.curated_models.at("stt"), (std::vector<std::string>{"gpt-transcribe", "gpt-audio-1.5"}));
    EXPECT_EQ(openai.model_caps.at("gpt-5.2"), (std::vector<std::string>{"llm", "vision"}));
    EXPECT_EQ(openai.model_caps.at("gpt-audio-1.5"), (std::vector<std::string>{"audio"}));
    EXPECT_EQ(openai.stt_fallback_model, "gpt-transcribe");
    EXPECT_EQ(openai.stt_fallback_retry_count, 1U);
    ASSERT_EQ(openai.child_presets.size(), 2U);
    EXPECT_EQ(openai.child_presets[1].preset_id, "audio");
    EXPECT_EQ(openai.child_presets[1].default_priority, 20);
    EXPECT_EQ(openai.child_presets[1].default_for, (std::vector<Capability>{Capability::stt}));
    EXPECT_EQ(openai.setup_hint,
              "Tip: Use gpt-5.2 for text + vision, gpt-transcribe for speech-to-text, gpt-audio-1.5 for "
              "voice input "
              "(instruct or transcribe mode). Add your (same) API key, it usually works for all.");

    const auto& voice = preset("elevenlabs");
    EXPECT_EQ(voice.recommended_model, "scribe_v2") << "a speech model, or the wizard would test it by chat";
    ASSERT_EQ(voice.child_presets.size(), 2U);
    EXPECT_EQ(voice.child_presets[0].model_id, "eleven_multilingual_v2");
    EXPECT_FALSE(voice.stt_supports_prompts);

    EXPECT_EQ(preset("azure-openai").supported_auth_methods, (std::vector<std::string>{"api_key", "oauth2"}));
    EXPECT_EQ(preset("azure-openai").supported_api_formats, (std::vector<std::string>{"legacy", "v1"}));
    EXPECT_TRUE(preset("custom_api").has_custom_config);
    EXPECT_EQ(preset("ollama").default_endpoint_url, "http://localhost:11434/v1");
    EXPECT_FALSE(preset("openai-compat-local").default_endpoint_url);

    const auto json = parse_json(to_json_text(preset("iflytek")));
    ASSERT_OK(json);
    EXPECT_FALSE(json->contains("default_endpoint_url")) << "absent optional fields are left out";
    EXPECT_FALSE(json->contains("setup_hint"));
}

TEST(Presets, RegistryBuildsClientsAndNamesUnknownProviders) {
    const auto registry = build_provider_registry({}, {});
    EXPECT_OK(registry.get_provider("anthropic"));
    EXPECT_EQ(error_of(registry.get_provider("nobody")), "Unknown provider: nobody");

    StoredModelCatalog stored;
    stored.providers["anthropic"] = {{"claude-sonnet-4-6", {"llm"}}, {"claude-opus-5-1", {"llm", "vision"}}};
    auto merged = build_provider_registry({}, stored);
    const auto& models = merged.find_preset("anthropic")->curated_models.at("llm");
    EXPECT_EQ(models, (std::vector<std::string>{"claude-sonnet-4-6", "claude-haiku-4-5", "claude-opus-5-1"}));
    EXPECT_EQ(merged.find_preset("anthropic")->model_caps.at("claude-sonnet-4-6"),
              (std::vector<std::string>{"llm", "vision"}))
        << "nothing built in changes";
}

}  // namespace
}  // namespace bw
