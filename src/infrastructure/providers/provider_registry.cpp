/*
 * Turns the built-in provider table into presets and client factories, and answers lookups by
 * provider ID. The table is parsed once, each row is expanded into a full preset, and the preset's
 * protocol selects the client that its factory will create. The registry is filled with these
 * first and only then takes in the stored model catalogue, because merging touches just the
 * presets already present. Presets and factories are kept apart, and a provider can be created
 * only when both exist for its ID.
 */
#include "infrastructure/providers/provider_registry.h"

#include "base/embedded.h"
#include "base/log.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/model_catalog/service_model_ids.h"
#include "infrastructure/providers/clients.h"
#include "locale/translate.h"

#include <algorithm>

namespace bw {
namespace {

/// One row of resources/providers/presets.json. The rest of a preset follows from it by fixed rules.
struct PresetRow {
    std::string provider_id;
    std::string display_name;
    std::string description;
    std::vector<Capability> capabilities;
    // Selects the client in factory_of().
    WireProtocol protocol = WireProtocol::chat;
    std::optional<std::string> endpoint;
    // A local provider needs an endpoint, needs no key unless requires_auth says so, and gets no
    // recommended model.
    bool local = false;
    // Wins over endpoint: the preset then has no default URL even if the row names one.
    bool no_endpoint = false;
    // When unset, a key is required exactly when the provider is not local.
    std::optional<bool> requires_auth;
    bool requires_endpoint = false;
    bool has_custom_config = false;
    // Order matters in the model lists, because the first entry is taken for the setup hint, the
    // recommended model and the child presets.
    std::vector<std::string> text;
    std::vector<std::string> speech;
    // Filed under "stt" beside the speech models, but with the capability "audio".
    std::vector<std::string> audio;
    std::vector<std::string> tts;
    std::vector<std::string> sts;
    std::vector<std::string> supported_auth_methods{"api_key"};
    std::optional<std::vector<std::string>> supported_api_formats;
    bool stt_supports_prompts = true;
    // Takes effect only when the row also has a speech model to fall back to.
    std::optional<std::uint32_t> stt_fallback_retry_count;
    std::optional<std::string> api_key_help_url;
};

// A row that lacks a required key makes the whole table fail to load, and preset_rows() then
// throws. Optional keys fall back to the defaults in PresetRow.
Fields<PresetRow> json_fields(Tag<PresetRow>) {
    return {"PresetRow",
            field("provider_id", &PresetRow::provider_id).required(),
            field("display_name", &PresetRow::display_name).required(),
            field("description", &PresetRow::description),
            field("capabilities", &PresetRow::capabilities).required(),
            field("protocol", &PresetRow::protocol).required(),
            field("endpoint", &PresetRow::endpoint),
            field("local", &PresetRow::local),
            field("no_endpoint", &PresetRow::no_endpoint),
            field("requires_auth", &PresetRow::requires_auth),
            field("requires_endpoint", &PresetRow::requires_endpoint),
            field("has_custom_config", &PresetRow::has_custom_config),
            field("text", &PresetRow::text),
            field("speech", &PresetRow::speech),
            field("audio", &PresetRow::audio),
            field("tts", &PresetRow::tts),
            field("sts", &PresetRow::sts),
            field("supported_auth_methods", &PresetRow::supported_auth_methods),
            field("supported_api_formats", &PresetRow::supported_api_formats),
            field("stt_supports_prompts", &PresetRow::stt_supports_prompts),
            field("stt_fallback_retry_count", &PresetRow::stt_fallback_retry_count),
            field("api_key_help_url", &PresetRow::api_key_help_url)};
}

bool has(const std::vector<Capability>& capabilities, Capability capability) {
    return std::ranges::find(capabilities, capability) != capabilities.end();
}

// The group keeps the order of first appearance without duplicates, while the capabilities are
// overwritten by the latest call. A model listed under both speech and audio therefore appears
// once in "stt" and ends with the capability "audio", since preset_of() adds audio second.
void add_models(ProviderPreset& preset, const std::string& group, const std::vector<std::string>& models,
                const std::vector<std::string>& caps) {
    // Indexing creates the group, so preset_of() checks for an empty list before it calls.
    auto& curated = preset.curated_models[group];
    for (const auto& model : models) {
        if (std::ranges::find(curated, model) == curated.end()) curated.push_back(model);
        preset.model_caps[model] = caps;
    }
}

// The label is stored as a text key and the description as finished text. For the ID "tts" they
// come from "child_preset.tts_label" and "child_preset.tts_desc".
ChildPreset child(std::string_view id, std::string_view model, Capability capability, std::int32_t priority) {
    return {.preset_id = std::string(id),
            .label = fmt::format("child_preset.{}_label", id),
            .description = translate(fmt::format("child_preset.{}_desc", id), {{"model_id", model}}),
            .model_id = std::string(model),
            .capabilities = {capability},
            .default_for = {capability},
            .default_priority = priority};
}

// The hint is built around the first text model, so a row without one has no hint. A text missing
// from the given table is taken from translate() instead.
std::optional<std::string> setup_hint(const PresetRow& row, const TextTable& texts) {
    if (row.text.empty()) return std::nullopt;
    const auto text = [&](const std::string& key, Placeholders values) {
        const auto found = texts.find(key);
        return fill_placeholders(found == texts.end() ? translate(key) : found->second, values);
    };
    // The companion part is composed first because the main template takes it as a placeholder
    // value. It stays empty when the row has neither speech nor audio models.
    std::string suffix;
    if (!row.speech.empty()) suffix += text("hint.setup_template_stt", {{"stt_model", row.speech.front()}});
    if (!row.audio.empty())
        suffix += text("hint.setup_template_audio_suffix", {{"audio_model", row.audio.front()}});
    return text("hint.setup_template", {{"llm_model", row.text.front()}, {"companion_suffix", suffix}});
}

// The static is initialised once, even with concurrent first callers. The table is part of the
// program, so a parse failure is a programming error and throws instead of returning a failure.
const std::vector<PresetRow>& preset_rows() {
    static const auto rows = [] {
        auto read = from_json_text<std::vector<PresetRow>>(read_resource("providers/presets.json"));
        if (!read) throw std::logic_error("The built-in provider table is broken: " + read.error());
        return *std::move(read);
    }();
    return rows;
}

ProviderPreset preset_of(const PresetRow& row) {
    ProviderPreset preset{.provider_id = row.provider_id,
                          .display_name = row.display_name,
                          .description = row.description,
                          .capabilities = row.capabilities,
                          .requires_auth = row.requires_auth.value_or(!row.local),
                          .requires_endpoint = row.local || row.requires_endpoint,
                          .default_endpoint_url = row.no_endpoint ? std::nullopt : row.endpoint,
                          .provider_class = row.local ? "local" : "cloud",
                          .setup_hint = setup_hint(row, builtin_en_strings()),
                          .api_key_help_url = row.api_key_help_url,
                          .supported_auth_methods = row.supported_auth_methods,
                          .has_custom_config = row.has_custom_config,
                          .supported_api_formats = row.supported_api_formats,
                          .stt_supports_prompts = row.stt_supports_prompts,
                          .protocol = row.protocol};
    // The capabilities apply to the row as a whole, so its text models either all get "vision" or
    // none do.
    std::vector<std::string> text_caps{"llm"};
    if (has(row.capabilities, Capability::vision)) text_caps.emplace_back("vision");
    if (!row.text.empty()) add_models(preset, "llm", row.text, text_caps);
    if (!row.speech.empty()) add_models(preset, "stt", row.speech, {"stt"});
    if (!row.audio.empty()) add_models(preset, "stt", row.audio, {"audio"});
    if (!row.tts.empty()) add_models(preset, "tts", row.tts, {"tts"});
    if (!row.sts.empty()) add_models(preset, "sts", row.sts, {"sts"});

    // The first text model wins over the first speech model. With neither, as with a local
    // provider, the recommendation stays unset.
    if (!row.local) {
        if (!row.text.empty())
            preset.recommended_model = row.text.front();
        else if (!row.speech.empty())
            preset.recommended_model = row.speech.front();
    }
    if (row.stt_fallback_retry_count && !row.speech.empty()) {
        preset.stt_fallback_model = row.speech.front();
        preset.stt_fallback_retry_count = row.stt_fallback_retry_count;
    }
    // The parent hands its speech capability to the child, so the child alone is the default for it.
    if (!row.local && !row.text.empty()) {
        // Both children serve speech-to-text, with priorities 10 and 20. A row with speech but no
        // text models gets neither, since its speech model is already the recommended one.
        if (!row.speech.empty())
            preset.child_presets.push_back(child("transcribe", row.speech.front(), Capability::stt, 10));
        if (!row.audio.empty())
            preset.child_presets.push_back(child("audio", row.audio.front(), Capability::stt, 20));
    }
    // Unlike the two above, these children are also made for local providers and for rows without
    // text models.
    if (!row.tts.empty()) preset.child_presets.push_back(child("tts", row.tts.front(), Capability::tts, 10));
    if (!row.sts.empty()) preset.child_presets.push_back(child("sts", row.sts.front(), Capability::sts, 10));
    return preset;
}

// The lambdas capture copies of the identity and the shared pointers, so a factory stays valid
// after the preset and the services passed here are gone. Each call of a factory creates a new
// client.
ProviderFactory factory_of(const ProviderPreset& preset, const ProviderServices& services) {
    ProviderIdentity identity{preset.provider_id, preset.display_name, preset.requires_auth};
    switch (preset.protocol) {
        case WireProtocol::chat:
            return [=, http = services.http] { return make_chat_client(identity, http); };
        case WireProtocol::azure:
            // The token cache is shared by pointer, so a token fetched through one client serves
            // later ones too.
            return [=, http = services.http, tokens = services.oauth2_tokens] {
                return make_azure_client(identity, http, tokens);
            };
        case WireProtocol::messages:
            return [=, http = services.http] { return make_messages_client(identity, http); };
        case WireProtocol::gemini:
            return [=, http = services.http] { return make_gemini_client(identity, http); };
        case WireProtocol::voice:
            return [=, http = services.http] { return make_voice_client(identity, http); };
        case WireProtocol::dictation:
            return [=, socket = services.web_socket] { return make_dictation_client(identity, socket); };
        // The null factory returned for this protocol makes add() store the preset alone. Until
        // set_factory() supplies one, the provider can be found but get_provider() fails for it.
        case WireProtocol::custom_api: break;
    }
    // The custom API engine registers its own.
    return nullptr;
}

}  // namespace

// The list is built once and returned by value, so callers can change or move from their copy.
std::vector<ProviderPreset> builtin_presets() {
    static const std::vector<ProviderPreset> presets = [] {
        std::vector<ProviderPreset> built;
        for (const auto& row : preset_rows()) built.push_back(preset_of(row));
        return built;
    }();
    return presets;
}

// The hints are composed anew on each call because they depend on the texts passed in. Providers
// without text models have no entry.
std::map<std::string, std::string, std::less<>> builtin_setup_hints(const TextTable& texts) {
    std::map<std::string, std::string, std::less<>> hints;
    for (const auto& row : preset_rows())
        if (auto hint = setup_hint(row, texts)) hints.emplace(row.provider_id, *std::move(hint));
    return hints;
}

void ProviderRegistry::add(ProviderPreset preset, ProviderFactory factory) {
    // The ID is read here before the next line moves the preset away.
    if (factory) factories_[preset.provider_id] = std::move(factory);
    presets_.push_back(std::move(preset));
}

void ProviderRegistry::set_factory(std::string_view provider_id, ProviderFactory factory) {
    factories_[std::string(provider_id)] = std::move(factory);
}

// The pointer refers to an element of presets_, so it should not be kept across a later add(). An
// unknown ID gives null.
const ProviderPreset* ProviderRegistry::find_preset(std::string_view provider_id) const {
    const auto found = std::ranges::find(presets_, provider_id, &ProviderPreset::provider_id);
    return found == presets_.end() ? nullptr : &*found;
}

// A factory set for an ID without a preset is not enough. On success the caller owns a newly
// created client.
Result<std::unique_ptr<AiProvider>> ProviderRegistry::get_provider(std::string_view provider_id) const {
    const auto found = factories_.find(provider_id);
    if (found == factories_.end() || !find_preset(provider_id))
        return fail(translate("error.provider_unknown", {{"provider_id", provider_id}}));
    return found->second();
}

// Only presets already in the registry are extended; catalogue entries for other providers are
// ignored.
void ProviderRegistry::merge_models(const StoredModelCatalog& catalog) {
    for (auto& preset : presets_) {
        const auto stored = catalog.providers.find(preset.provider_id);
        if (stored == catalog.providers.end()) continue;
        // Creates the group when the row listed no text models.
        auto& curated = preset.curated_models["llm"];
        for (const auto& model : stored->second) {
            // A file saved by an earlier refresh may still hold names that the service refuses.
            const auto id = service_model_id(preset.provider_id, model.id);
            // model_caps covers the models of all groups, so a known speech model is not added
            // again as a text model, and the capabilities from the built-in table are not replaced
            // by the stored ones.
            if (!id || preset.model_caps.contains(*id) || std::ranges::find(curated, *id) != curated.end())
                continue;
            curated.push_back(*id);
            preset.model_caps[*id] = model.caps;
        }
    }
}

ProviderRegistry build_provider_registry(const ProviderServices& services,
                                         const StoredModelCatalog& catalog) {
    ProviderRegistry registry;
    for (auto preset : builtin_presets()) {
        // The factory is made first, because the next line moves the preset into the registry.
        auto factory = factory_of(preset, services);
        registry.add(std::move(preset), std::move(factory));
    }
    registry.merge_models(catalog);
    log::info("[providers] {} providers registered", registry.presets().size());
    return registry;
}

}  // namespace bw
