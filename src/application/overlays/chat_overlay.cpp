#include "application/overlays/overlay_payload.h"
#include "application/overlays/overlay_size.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "infrastructure/connections/routing.h"
#include "platform/shell.h"

namespace bw {
namespace {

constexpr double full_chat_width = 800;
constexpr double full_chat_height = 600;
constexpr double sidebar_width = 110;
constexpr double result_chat_margin = 20;

/// A compact chat: the text box of a result chat, the sidebar beside it.
OverlaySize result_chat_size(std::string_view text, bool sidebar) {
    const double side = sidebar ? sidebar_width : 0;
    const double max_width = 500 - side;
    const OverlaySize fitted =
        estimate_overlay_size(text, {max_width, 600, (max_width - 20) * 0.85 - 20, 5.8, 16, 112});
    return {std::max(fitted.width + side, 200.0), std::max(fitted.height, 120.0)};
}

struct ChatDefaults {
    std::optional<std::string> connection_id;
    std::optional<std::string> stt_connection_id;
    SttLanguages stt_languages;
};

ChatDefaults chat_defaults(const SettingsSchema& settings) {
    return {settings.chat_llm_connection_id,
            chosen_or_default(settings, Capability::stt, settings.chat_stt_connection_id),
            settings.stt_languages};
}

}  // namespace

Result<> Overlays::show_chat(const ChatOverlayRequest& request) {
    constexpr auto kind = OverlayKind::chat;
    // Every show starts a new generation, so that the timer of an earlier result chat hides nothing later.
    const std::uint64_t generation = next_generation(kind);
    save_foreground(kind);
    TRY(ensure(kind));
    const OverlayAppearance look = appearance(kind);

    const bool result_chat = request.result_chat_mode;
    const OverlaySize base =
        result_chat ? result_chat_size(request.sizing_text.value_or(request.auto_message.value_or("")),
                                       request.show_sidebar)
                    : OverlaySize{full_chat_width, full_chat_height};
    const double width = base.width * look.scale;
    const double height = base.height * look.scale;

    const OverlayPlacement placement = result_chat ? beside_source(kind, result_chat_margin, request.position)
                                                   : OverlayPlacement(place_at(shell_.cursor_position()));
    const auto reshow = [&] {
        size_and_place(kind, placement, width, height);
        show_on_top(kind, "show_chat_overlay(hard_retry)");
    };
    size_and_place(kind, placement, width, height);

    const Shared<SettingsSchema> settings =
        settings_.read_or(Shared<SettingsSchema>{}, [](const Shared<SettingsSchema>& held) { return held; });
    const ChatDefaults defaults =
        settings ? settings->read_or(ChatDefaults{}, chat_defaults) : ChatDefaults{};
    const std::uint32_t duration = result_chat ? request.duration_secs.value_or(0) : 0;

    nlohmann::json payload = overlay_payload::appearance(look, "popup_scale", true);
    payload["action_label"] = overlay_payload::optional_value(request.action_label);
    payload["auto_message"] = overlay_payload::optional_value(request.auto_message);
    payload["default_connection_id"] = overlay_payload::optional_value(defaults.connection_id);
    payload["default_stt_connection_id"] = overlay_payload::optional_value(defaults.stt_connection_id);
    payload["duration_secs"] = duration;
    payload["result_chat_mode"] = result_chat;
    payload["select_conversation_id"] = overlay_payload::optional_value(request.conversation_id);
    payload["show_sidebar"] = request.show_sidebar;
    nlohmann::json languages = nlohmann::json::array();
    for (const auto& language : defaults.stt_languages)
        languages.push_back({{"code", language.code}, {"name", language.name}});
    payload["stt_languages"] = std::move(languages);
    payload["timer_style"] = request.timer_style;

    show_sequence(kind, "chat-overlay-show", payload.dump(), reshow);
    show_on_top(kind, "show_chat_overlay");
    // Only a result chat that hides itself may stay above the user's work; any other chat is a window
    // like the rest, which the user can put behind others.
    if (duration == 0) (void)shell_.leave_top(overlay_window(kind).label);
    chat_visible_ = true;
    log::info("Chat overlay shown at cursor, size={}x{}, scale={}{}", width, height, look.scale,
              result_chat ? fmt::format(", result_chat_mode, timer={}s", duration) : std::string());

    if (duration > 0)
        tasks_.spawn("chat-overlay-hide", [this, generation, duration] {
            if (!clock_.sleep(std::chrono::seconds(duration))) return;
            if (this->generation(OverlayKind::chat) == generation) hide_chat();
        });
    return {};
}

void Overlays::hide_chat() {
    next_generation(OverlayKind::chat);
    hide_and_park(OverlayKind::chat);
    chat_visible_ = false;
    if (const auto set = hooks().set_chat_dismiss) set(false);
}

void Overlays::cancel_chat_timer() {
    next_generation(OverlayKind::chat);
}

}  // namespace bw
