#include "application/pipeline/pipeline.h"
#include "application/pipeline/provider_config.h"
#include "config/settings.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "platform/clipboard.h"
#include "state/app_state.h"

namespace bw {
namespace {

/// The system clipboard's text. Images, HTML and copied files come once the clipboard service offers them.
class StateClipboard final : public ClipboardPort {
public:
    explicit StateClipboard(std::shared_ptr<Clipboard> clipboard) : clipboard_(std::move(clipboard)) {}

    std::string read_text() override {
        if (!clipboard_) return {};
        auto text = clipboard_->read_text();
        return text ? *std::move(text) : std::string();
    }
    std::optional<std::string> read_image_png() override { return std::nullopt; }
    std::optional<std::string> read_html_fragment() override { return std::nullopt; }
    std::optional<CopiedInput> read_copied_file() override { return std::nullopt; }

private:
    std::shared_ptr<Clipboard> clipboard_;
};

class StateConnections final : public ConnectionResolver {
public:
    explicit StateConnections(AppState& state) : state_(state) {}

    std::optional<std::string> default_connection(Capability capability) override {
        return state_.settings->read_or(std::nullopt, [&](const SettingsSchema& settings) {
            return get_routing_default_field(settings, name_of(capability));
        });
    }

    std::optional<ConnectionDefinition> find_connection(std::string_view connection_id) override {
        const auto catalog = state_.connection_catalog->lock();
        const auto* const found = bw::find_connection(catalog->connections(), connection_id);
        return found ? std::optional(*found) : std::nullopt;
    }

    std::optional<ProviderPreset> find_preset(std::string_view provider_id) override {
        if (!state_.provider_registry) return std::nullopt;
        const auto registry = state_.provider_registry->lock();
        const auto* const preset = registry->find_preset(provider_id);
        return preset ? std::optional(*preset) : std::nullopt;
    }

    Result<std::unique_ptr<AiProvider>> provider(std::string_view provider_id) override {
        if (!state_.provider_registry) return fail("Unknown provider: {}", provider_id);
        return state_.provider_registry->lock()->get_provider(provider_id);
    }

    std::optional<std::string> api_key(const ConnectionDefinition& connection) override {
        return resolve_api_key(*state_.secret_store->lock(), connection.connection_id, connection.parent_id);
    }

    std::vector<ProviderField> custom_fields(const ConnectionDefinition& connection) override {
        return resolve_custom_fields(*state_.secret_store->lock(), connection);
    }

private:
    AppState& state_;
};

}  // namespace

PipelinePorts pipeline_ports_from_state(AppState& state) {
    return {
        .clipboard = std::make_shared<StateClipboard>(state.platform.clipboard),
        .connections = std::make_shared<StateConnections>(state),
        .usage = state.usage_record,
        .daily_api_call_limit =
            [&state] {
                // The limit holds even when the settings cannot be read.
                return state.settings->read_or(
                    500, [](const SettingsSchema& settings) { return settings.safety.daily_api_call_limit; });
            },
        .strip_phrases =
            [&state] {
                std::vector<std::string> phrases;
                if (state.user_strip_phrases)
                    state.user_strip_phrases->if_sound([&](UserStripPhrasesService& service) {
                        for (const auto& phrase : service.content.phrases) phrases.push_back(phrase.phrase);
                    });
                return phrases;
            },
    };
}

}  // namespace bw
