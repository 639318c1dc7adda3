#pragma once

#include "application/pipeline/provider_calls.h"
#include "base/guarded.h"
#include "domain/action.h"
#include "domain/connection.h"
#include "domain/provider.h"
#include "domain/provider_preset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One run of an action: its input, the AI service or local transform, and the normalised result.
namespace bw {

struct AppState;
class UsageRecord;

/// A file that the user copied, as the clipboard preview shows it.
struct CopiedInput {
    std::optional<std::string> text;
    std::optional<std::string> image_png;
};

/// Where a run reads its input. Callable from any thread.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;

    /// Empty when the clipboard holds no text.
    virtual std::string read_text() = 0;
    virtual std::optional<std::string> read_image_png() = 0;
    virtual std::optional<std::string> read_html_fragment() = 0;
    /// The whole text, or the full-size image, of the first copied file that has one.
    virtual std::optional<CopiedInput> read_copied_file() = 0;
};

/// The connections, their providers and their secrets.
class ConnectionResolver {
public:
    virtual ~ConnectionResolver() = default;

    virtual std::optional<std::string> default_connection(Capability capability) = 0;
    virtual std::optional<ConnectionDefinition> find_connection(std::string_view connection_id) = 0;
    virtual std::optional<ProviderPreset> find_preset(std::string_view provider_id) = 0;
    /// A new client, or the registry's text for an unknown provider.
    virtual Result<std::unique_ptr<AiProvider>> provider(std::string_view provider_id) = 0;
    /// The connection's key, else its parent's.
    virtual std::optional<std::string> api_key(const ConnectionDefinition& connection) = 0;
    /// The connection's extra request fields with their secret values.
    virtual std::vector<ProviderField> custom_fields(const ConnectionDefinition& connection) = 0;
};

/// Replies that speech services give in place of a transcription, in lower case.
struct RetryPhrases {
    std::vector<std::string> phrases;
    /// They count only in replies shorter than this many characters.
    std::size_t max_length = 100;
};

/// The services a run uses, so that tests can hand in fakes.
struct PipelinePorts {
    std::shared_ptr<ClipboardPort> clipboard;
    std::shared_ptr<ConnectionResolver> connections;
    Shared<UsageRecord> usage;
    std::function<std::uint32_t()> daily_api_call_limit;
    /// Texts removed from every reply, in order.
    std::function<std::vector<std::string>()> strip_phrases;
    /// Unset: none.
    std::function<RetryPhrases()> retry_phrases;
    /// Whether the user asked the run to stop; seen between attempts. Unset: never.
    std::function<bool()> cancelled;
};

PipelinePorts pipeline_ports_from_state(AppState& state);

struct PipelineRequest {
    ActionDefinition action;
    /// What the user typed in the panel or prompt bar; a hotkey run has none.
    std::optional<std::string> typed_text;
    /// Stored actions always run as include.
    ClipboardMode clipboard_mode = ClipboardMode::include;
    bool from_prompt_bar = false;
};

struct ActionRunOutput {
    std::string result;
    std::string input_text;
    std::optional<std::string> image_base64;
    std::optional<std::string> audio_base64;
    std::optional<TokenUsage> usage;
    std::uint32_t stt_retry_count = 0;
    std::uint32_t stt_fallback_attempts = 0;
    /// The input held instructions aimed at the model; callers warn the user.
    bool prompt_injection_detected = false;
    std::optional<AudioMode> audio_mode;
    /// The connection that served the run.
    std::optional<std::string> connection_id;
};

struct PipelineError {
    std::string message;
    ErrorCategory category = ErrorCategory::unknown;
    std::optional<std::string> provider;
    /// Once the run has read it.
    std::optional<std::string> input_text;
};

/// Blocks until the reply; run it on a task. Emits nothing: the callers tell the pages.
Result<ActionRunOutput, PipelineError> execute_pipeline(const PipelineRequest& request, PipelinePorts& ports);

/// Tells the user that a reply stopped at the connection's token limit.
std::string cut_off_text(std::uint32_t max_tokens);

/// Takes a leading "<think>" block, the strip phrases, in order and in any case, and surrounding white space
/// off.
std::string normalize_reply(std::string_view reply, const std::vector<std::string>& strip_phrases);

}  // namespace bw
