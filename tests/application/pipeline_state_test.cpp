/*
 * Runs the pipeline on ports built from a whole application state, with connections, settings and
 * a secret stored as the program stores them. A provider that records its configuration takes the
 * place of the real service, so the test sees what the stored parts were joined into. The second
 * run then meets the daily limit.
 */
#include "application/pipeline/pipeline.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

// The registry builds providers through a factory and the test never holds one, so each writes
// into a list that the test owns. That list must outlive every call.
class RecordingProvider final : public AiProvider {
public:
    explicit RecordingProvider(std::vector<ProviderConfig>& configs) : configs_(configs) {}
    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>&,
                                      const ProviderConfig& config) override {
        configs_.push_back(config);
        return ChatResponse{"done", std::nullopt};
    }

private:
    std::vector<ProviderConfig>& configs_;
};

TEST(PipelineFromState, RunsOnTheStoredConnectionWithItsKeyFieldsAndLimit) {
    TestApp app;
    // The secret field X-Team has an empty value here; its value is saved separately below and
    // must be merged in by name, giving "t-1" in the call. The plain field keeps its value and its
    // transport.
    app.write_data("connections.json", R"({"connections": [{"connection_id": "c1", "display_name": "Work",
        "provider_id": "openai", "capabilities": ["llm"], "model_id": "gpt-x", "default_for": ["llm"],
        "endpoint_url": "https://api.example/v1", "max_completion_tokens": 300,
        "custom_fields": [{"name": "X-Team", "value": "", "transport": "header", "is_secret": true},
                          {"name": "region", "value": "eu", "transport": "query"}]}]})");
    app.write_data("settings.json", R"({"routing_defaults": {"default_llm_connection_id": "c1"}})");
    app.ok("save_connection_secret",
           {{"connectionId", "c1"},
            {"payload", {{"secret", "sk-stored"}, {"custom_field_secrets", {{"X-Team", "t-1"}}}}}});

    std::vector<ProviderConfig> configs;
    auto& state = app.state();
    // One call a day lets the first run through and makes the second one the refusal.
    state.settings->lock()->safety.daily_api_call_limit = 1;
    state.provider_registry = make_guarded<ProviderRegistry>("Provider registry");
    ProviderPreset preset;
    preset.provider_id = "openai";
    state.provider_registry->lock()->add(preset,
                                         [&] { return std::make_unique<RecordingProvider>(configs); });
    ASSERT_OK(app.clipboard->write_text("copied text"));

    // Built after the registry has been replaced and the limit set, so that the run uses both.
    auto ports = pipeline_ports_from_state(state);
    ActionDefinition action;
    action.prompt_text = "Summarise";
    const auto output = execute_pipeline({.action = action}, ports);
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_EQ(output->connection_id, "c1");
    ASSERT_EQ(configs.size(), 1u);
    const auto& config = configs.front();
    EXPECT_EQ(config.api_key, "sk-stored");
    EXPECT_EQ(config.model, "gpt-x");
    EXPECT_EQ(config.endpoint_url, "https://api.example/v1");
    EXPECT_EQ(config.max_tokens, 300u);
    ASSERT_EQ(config.custom_fields.size(), 2u);
    EXPECT_EQ(config.custom_fields[0].value, "t-1");
    EXPECT_EQ(config.custom_fields[1].transport, FieldTransport::query);

    const auto refused = execute_pipeline({.action = action}, ports);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().category, ErrorCategory::api_limit_error);
    // A refused run is not counted: the file still says 1.
    EXPECT_EQ(Json::parse(app.read_data("usage.json"))["daily_api_calls"], 1);
}

}  // namespace
}  // namespace bw
