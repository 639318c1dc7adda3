/*
 * Builds the ports through which a pipeline run reaches the application's state. Two adapter
 * classes serve the clipboard and the connections; settings, phrases and the cancel flag are
 * lambdas that read the state when called, so a change made during a run is seen by the next call.
 * The clipboard adapter shares ownership of what it uses, but the connection adapter and the
 * lambdas hold a plain reference: the state must outlive the returned ports.
 */
#include "application/pipeline/pipeline.h"
#include "application/pipeline/provider_config.h"
#include "base/file_io.h"
#include "base/log.h"
#include "config/settings.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_snapshot.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "platform/images.h"
#include "state/app_state.h"

namespace bw {
namespace {

/// The clipboard as a run reads its input: text, then a picture, then the first copied file with either.
class StateClipboard final : public ClipboardPort {
public:
    // Either pointer may be null. Without a clipboard each read comes back empty; without images
    // only pictures are lost, while text, HTML and text files still work.
    StateClipboard(std::shared_ptr<ClipboardHandle> clipboard, std::shared_ptr<Images> images)
        : clipboard_(std::move(clipboard)), images_(std::move(images)) {}

    std::string read_text() override { return clipboard_ ? clipboard_->read_text() : std::string(); }

    std::optional<std::string> read_image_png() override {
        if (!clipboard_) return std::nullopt;
        const auto image = clipboard_->read_image();
        if (!image) return std::nullopt;
        // The encoder is given the size and the pixels separately, so a buffer that does not match
        // its size is turned away first. A 10 by 10 RGBA picture, for example, takes 400 bytes.
        if (!image->is_complete()) {
            log::warn("[clipboard] The clipboard's picture does not cover its size");
            return std::nullopt;
        }
        return png_of({.width = image->width, .height = image->height, .pixels = image->rgba});
    }

    std::optional<std::string> read_html_fragment() override {
        return clipboard_ ? clipboard_->read_html() : std::nullopt;
    }

    std::optional<CopiedInput> read_copied_file() override {
        if (!clipboard_) return std::nullopt;
        // A text file wins over a picture file. If it cannot be read within the limit, the search
        // goes on to the pictures instead of ending here.
        if (const auto path = first_clipboard_file_with_extension(*clipboard_, clipboard_files::text))
            if (auto text = read_text_file(to_path(*path), copied_file_limit))
                return CopiedInput{*std::move(text), {}};
        // Reading, decoding and encoding must all succeed; a failure at any step falls through to
        // the empty result. Encoding again means the caller gets PNG whatever the file's own
        // format was.
        if (const auto path = first_clipboard_file_with_extension(*clipboard_, clipboard_files::image))
            if (const auto bytes = read_file(to_path(*path), copied_file_limit); bytes && images_)
                if (auto image = images_->decode(*bytes))
                    if (auto png = png_of(*image)) return CopiedInput{{}, std::move(png)};
        return std::nullopt;
    }

private:
    // 50 MiB, or 52,428,800 bytes, for text and picture files alike.
    static constexpr std::uintmax_t copied_file_limit = 50U << 20;

    std::optional<std::string> png_of(const RgbaImage& image) {
        if (!images_) return std::nullopt;
        auto png = images_->encode_png(image);
        if (!png) {
            log::warn("Failed to encode clipboard image as PNG: {}", png.error());
            return std::nullopt;
        }
        return *std::move(png);
    }

    std::shared_ptr<ClipboardHandle> clipboard_;
    std::shared_ptr<Images> images_;
};

// Answers each question from the current state, holding a lock for that one call only. Connections
// and presets are returned as copies, so a caller can keep them while the catalogs change.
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
        // `bw::` is needed because this member function hides the free function of the same name.
        const auto* const found = bw::find_connection(catalog->connections(), connection_id);
        // The copy is made while `catalog` still holds the lock, as `found` must not be used after
        // it is released.
        return found ? std::optional(*found) : std::nullopt;
    }

    std::optional<ProviderPreset> find_preset(std::string_view provider_id) override {
        if (!state_.provider_registry) return std::nullopt;
        const auto registry = state_.provider_registry->lock();
        const auto* const preset = registry->find_preset(provider_id);
        return preset ? std::optional(*preset) : std::nullopt;
    }

    Result<std::unique_ptr<AiProvider>> provider(std::string_view provider_id) override {
        // A missing registry is reported in the same way as a provider that nobody knows, so
        // callers have one failure to handle.
        if (!state_.provider_registry) return fail("Unknown provider: {}", provider_id);
        return state_.provider_registry->lock()->get_provider(provider_id);
    }

    std::optional<std::string> api_key(const ConnectionDefinition& connection) override {
        return resolve_api_key(*state_.secret_store->lock(), connection.connection_id, connection.parent_id);
    }

    std::vector<ProviderField> custom_fields(const ConnectionDefinition& connection) override {
        // The temporary lock lasts until the whole expression is done, so the store stays locked
        // while the fields are resolved.
        return resolve_custom_fields(*state_.secret_store->lock(), connection);
    }

private:
    AppState& state_;
};

}  // namespace

PipelinePorts pipeline_ports_from_state(AppState& state) {
    return {
        .clipboard = std::make_shared<StateClipboard>(state.clipboard, state.platform.images),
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
                // The phrases are copied out, so the run does not depend on the service
                // afterwards. If the service is absent or its callback does not run, the list is
                // empty.
                std::vector<std::string> phrases;
                if (state.user_strip_phrases)
                    state.user_strip_phrases->if_sound([&](UserStripPhrasesService& service) {
                        for (const auto& phrase : service.content.phrases) phrases.push_back(phrase.phrase);
                    });
                return phrases;
            },
        .retry_phrases =
            [&state] {
                RetryPhrases retry;
                if (state.user_retry_phrases)
                    state.user_retry_phrases->if_sound([&](UserRetryPhrasesService& service) {
                        for (const auto& phrase : service.content.phrases)
                            retry.phrases.push_back(phrase.phrase);
                        // Without a length from the user, `max_length` keeps the default that
                        // RetryPhrases gives it.
                        if (service.content.max_response_length)
                            retry.max_length = static_cast<std::size_t>(*service.content.max_response_length);
                    });
                return retry;
            },
        .cancelled = [&state] { return state.processing_cancelled.load(); },
    };
}

}  // namespace bw
