/*
 * Maps the two preset records to JSON by pairing each key with the member that holds its value.
 * The provider's list of child presets nests the first record in the second, so reading or writing
 * one provider takes both descriptions. The keys are the data format: a renamed key no longer
 * matches a table written with the old one, while a member can be renamed freely.
 */
#include "domain/provider_preset.h"

namespace bw {

// The id is the one key marked required; the other members have defaults in the struct, such as
// priority 0.
Fields<ChildPreset> json_fields(Tag<ChildPreset>) {
    return {"ChildPreset",
            field("preset_id", &ChildPreset::preset_id).required(),
            field("label", &ChildPreset::label),
            field("description", &ChildPreset::description),
            field("model_id", &ChildPreset::model_id),
            field("capabilities", &ChildPreset::capabilities),
            field("default_for", &ChildPreset::default_for),
            field("default_priority", &ChildPreset::default_priority)};
}

// The keys marked omit_empty are exactly the std::optional members, so a new optional member
// should follow suit. Plain members have struct defaults that matter here, such as requires_auth
// true and protocol chat.
Fields<ProviderPreset> json_fields(Tag<ProviderPreset>) {
    return {"ProviderPreset",
            field("provider_id", &ProviderPreset::provider_id).required(),
            field("display_name", &ProviderPreset::display_name),
            field("description", &ProviderPreset::description),
            field("capabilities", &ProviderPreset::capabilities),
            field("requires_auth", &ProviderPreset::requires_auth),
            field("requires_endpoint", &ProviderPreset::requires_endpoint),
            field("default_endpoint_url", &ProviderPreset::default_endpoint_url).omit_empty(),
            field("provider_class", &ProviderPreset::provider_class),
            field("hidden", &ProviderPreset::hidden),
            field("curated_models", &ProviderPreset::curated_models),
            field("model_caps", &ProviderPreset::model_caps),
            field("setup_hint", &ProviderPreset::setup_hint).omit_empty(),
            field("api_key_help_url", &ProviderPreset::api_key_help_url).omit_empty(),
            field("supported_auth_methods", &ProviderPreset::supported_auth_methods),
            field("child_presets", &ProviderPreset::child_presets),
            field("recommended_model", &ProviderPreset::recommended_model).omit_empty(),
            field("has_custom_config", &ProviderPreset::has_custom_config),
            field("supported_api_formats", &ProviderPreset::supported_api_formats).omit_empty(),
            field("stt_supports_prompts", &ProviderPreset::stt_supports_prompts),
            field("stt_fallback_model", &ProviderPreset::stt_fallback_model).omit_empty(),
            field("stt_fallback_retry_count", &ProviderPreset::stt_fallback_retry_count).omit_empty(),
            field("protocol", &ProviderPreset::protocol)};
}

}  // namespace bw
