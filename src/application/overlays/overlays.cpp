#include "application/overlays/overlays.h"

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "locale/translate.h"
#include "platform/shell.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

namespace bw {
namespace {

constexpr Point parking_place{-10000, -10000};

std::size_t index_of(OverlayKind kind) {
    return static_cast<std::size_t>(kind);
}

/// An answer from the page. One that names another window is not ours; one without a name is anyone's.
bool answers_for(std::string_view payload, std::string_view label) {
    const auto parsed = parse_json(payload);
    if (!parsed || !parsed->is_object()) return true;
    const auto named = parsed->find("label");
    return named == parsed->end() || !named->is_string() || named->get<std::string>() == label;
}

/// Listens for the page's answer from its construction on, so that a page that answers before the sender
/// starts waiting is heard all the same.
class ReadyWait {
public:
    ReadyWait(Shell& shell, std::string_view label) : shell_(shell), heard_(std::make_shared<Heard>()) {
        id_ = shell_.listen("overlay-ready",
                            [heard = heard_, label = std::string(label)](std::string_view payload) {
                                if (!answers_for(payload, label)) return;
                                {
                                    const std::scoped_lock hold(heard->lock);
                                    heard->ready = true;
                                }
                                heard->changed.notify_all();
                            });
    }
    ~ReadyWait() { shell_.stop_listening(id_); }
    ReadyWait(const ReadyWait&) = delete;
    ReadyWait& operator=(const ReadyWait&) = delete;

    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock hold(heard_->lock);
        return heard_->changed.wait_for(hold, this_task::stop_token(), timeout,
                                        [&] { return heard_->ready; });
    }

private:
    struct Heard {
        std::mutex lock;
        std::condition_variable_any changed;
        bool ready = false;
    };

    Shell& shell_;
    std::shared_ptr<Heard> heard_;
    std::uint64_t id_ = 0;
};

struct AppearanceKeys {
    double SettingsSchema::* scale;
    double SettingsSchema::* opacity;
    double SettingsSchema::* opacity_full;
    OpacityMode SettingsSchema::* mode;
    std::optional<std::string> SettingsSchema::* bg;
    std::optional<std::string> SettingsSchema::* text;
    std::optional<std::string> SettingsSchema::* box;
};

AppearanceKeys appearance_keys(OverlayKind kind) {
    using S = SettingsSchema;
    switch (kind) {
        case OverlayKind::recording:
        case OverlayKind::paste_trigger:
            return {&S::recording_overlay_scale,        &S::recording_overlay_opacity,
                    &S::recording_overlay_opacity_full, &S::recording_overlay_opacity_mode,
                    &S::recording_overlay_bg_color,     &S::recording_overlay_text_color,
                    &S::recording_overlay_box_color};
        case OverlayKind::result:
        case OverlayKind::audio_preview:
            return {&S::result_overlay_scale,        &S::result_overlay_opacity,
                    &S::result_overlay_opacity_full, &S::result_overlay_opacity_mode,
                    &S::result_overlay_bg_color,     &S::result_overlay_text_color,
                    &S::result_overlay_box_color};
        case OverlayKind::chat:
            return {&S::chat_overlay_scale,        &S::chat_overlay_opacity,  &S::chat_overlay_opacity_full,
                    &S::chat_overlay_opacity_mode, &S::chat_overlay_bg_color, &S::chat_overlay_text_color,
                    &S::chat_overlay_box_color};
        case OverlayKind::prompt_library: break;
    }
    return {&S::prompt_library_overlay_scale,        &S::prompt_library_overlay_opacity,
            &S::prompt_library_overlay_opacity_full, &S::prompt_library_overlay_opacity_mode,
            &S::prompt_library_overlay_bg_color,     &S::prompt_library_overlay_text_color,
            &S::prompt_library_overlay_box_color};
}

}  // namespace

OverlayAppearance overlay_appearance(const SettingsSchema* settings, OverlayKind kind) {
    if (!settings) return {};
    const AppearanceKeys keys = appearance_keys(kind);
    const bool full = settings->*keys.mode == OpacityMode::full;
    return {.bg_color = (settings->*keys.bg).value_or(settings->app.ui_color),
            .text_color = (settings->*keys.text).value_or(settings->app.ui_text_color),
            .box_color = (settings->*keys.box).value_or(settings->app.ui_box_color),
            .scale = settings->*keys.scale,
            .opacity = full ? settings->*keys.opacity_full : settings->*keys.opacity,
            .full_opacity = full};
}

Overlays::Overlays(Shell& shell, Tasks& tasks, Clock& clock, OverlayWaits waits)
    : shell_(shell), tasks_(tasks), clock_(clock), waits_(waits) {}

Overlays::~Overlays() = default;

void Overlays::set_hooks(OverlayHooks hooks) {
    *hooks_.lock() = std::move(hooks);
}

void Overlays::use_settings(Shared<SettingsSchema> settings) {
    *settings_.lock() = std::move(settings);
}

OverlayHooks Overlays::hooks() const {
    return hooks_.read_or(OverlayHooks{}, [](const OverlayHooks& hooks) { return hooks; });
}

OverlayAppearance Overlays::appearance(OverlayKind kind) const {
    const Shared<SettingsSchema> settings =
        settings_.read_or(Shared<SettingsSchema>{}, [](const Shared<SettingsSchema>& held) { return held; });
    if (!settings) return {};
    return settings->read_or(OverlayAppearance{}, [kind](const SettingsSchema& schema) {
        return overlay_appearance(&schema, kind);
    });
}

double Overlays::zoom(OverlayKind kind) const {
    return appearance(kind).scale;
}

std::uint64_t Overlays::generation(OverlayKind kind) const {
    return generations_.at(index_of(kind)).load();
}

std::uint64_t Overlays::next_generation(OverlayKind kind) {
    return generations_.at(index_of(kind)).fetch_add(1) + 1;
}

Result<bool> Overlays::create(OverlayKind kind) {
    const OverlayWindowRow& row = overlay_window(kind);
    if (shell_.has_window(row.label)) return false;
    log::info("Creating persistent {} overlay window (offscreen)", row.name);
    const auto opened = shell_.open_overlay({.label = std::string(row.label),
                                             .page = fmt::format("index.html#{}", row.route),
                                             .width = row.width,
                                             .height = row.height,
                                             .resizable = row.resizable,
                                             .focusable = row.focusable});
    if (!opened) return fail("{} '{}': {}", translate("error.overlay_create"), row.label, opened.error());
    return true;
}

Result<> Overlays::ensure(OverlayKind kind) {
    TRY_ASSIGN(const bool created, create(kind));
    if (created) {
        log::info("{} overlay just created — waiting {}ms for its page", overlay_window(kind).name,
                  waits_.new_page.count());
        clock_.sleep(waits_.new_page);
    }
    if (!shell_.has_window(overlay_window(kind).label))
        return fail("{}", translate("error.overlay_window_not_found"));
    return {};
}

void Overlays::prewarm() {
    clock_.sleep(waits_.between_prewarms);
    log::info("[prewarm] Starting the overlay pre-warm");
    for (const OverlayKind kind :
         {OverlayKind::recording, OverlayKind::chat, OverlayKind::result, OverlayKind::prompt_library,
          OverlayKind::paste_trigger, OverlayKind::audio_preview}) {
        const auto created = create(kind);
        if (!created)
            log::warn("[prewarm] {} overlay failed: {}", overlay_window(kind).name, created.error());
        else if (*created)
            log::info("[prewarm] {} overlay created", overlay_window(kind).name);
        if (!clock_.sleep(waits_.between_prewarms)) return;
    }
    log::info("[prewarm] Overlay windows pre-warmed");
}

void Overlays::save_foreground(OverlayKind kind) {
    const auto foreground = hooks().foreground;
    const std::uint64_t window = foreground ? foreground() : 0;
    saved_foreground_.at(index_of(kind)).store(window);
    log::debug("save_foreground({}): saved window {}", overlay_window(kind).name, window);
}

void Overlays::restore_foreground(OverlayKind kind) {
    const std::uint64_t window = saved_foreground_.at(index_of(kind)).load();
    const auto activate = hooks().activate;
    if (window == 0 || !activate) return;
    activate(window);
    log::debug("restore_foreground({}): restored window {}", overlay_window(kind).name, window);
}

void Overlays::size_window(OverlayKind kind, double width, double height) {
    if (const auto sized =
            shell_.resize_window(overlay_window(kind).label, to_pixel(width), to_pixel(height));
        !sized)
        log::debug("{}: size not set: {}", overlay_window(kind).label, sized.error());
}

void Overlays::size_and_place(OverlayKind kind, const OverlayPlacement& placement, double width,
                              double height) {
    size_window(kind, width, height);
    place(kind, placement, width, height);
}

void Overlays::place(OverlayKind kind, const OverlayPlacement& placement, double width, double height) {
    const std::vector<Monitor> monitors = shell_.monitors();
    const Point cursor = shell_.cursor_position();
    const auto* at = std::get_if<PlaceAtPoint>(&placement);
    const MonitorArea monitor =
        at ? monitor_at_point(monitors, at->x, at->y) : monitor_at_point(monitors, cursor.x, cursor.y);
    const LogicalPoint spot = place_on(
        placement, monitor, {static_cast<double>(cursor.x), static_cast<double>(cursor.y)}, width, height);
    if (const auto moved =
            shell_.move_window(overlay_window(kind).label, physical_point(spot, monitor.scale));
        !moved)
        log::debug("{}: not moved: {}", overlay_window(kind).label, moved.error());
}

OverlayPlacement Overlays::beside_source(OverlayKind kind, double margin, OverlayPosition position) const {
    std::optional<ScreenRect> source;
    const OverlayHooks hook = hooks();
    if (const std::uint64_t window = saved_foreground_.at(index_of(kind)).load();
        window != 0 && hook.window_rect)
        source = hook.window_rect(window);
    return PlaceAnchored{source, margin, position};
}

void Overlays::show_on_top(OverlayKind kind, std::string_view context) {
    if (const auto shown = shell_.show_on_top(overlay_window(kind).label); !shown)
        log::warn("{}: show() failed: {}", context, shown.error());
}

void Overlays::hide_and_park(OverlayKind kind) {
    const std::string_view label = overlay_window(kind).label;
    if (!shell_.has_window(label)) return;
    (void)shell_.act(label, WindowAction::hide);
    (void)shell_.move_window(label, parking_place);
    log::debug("hide_and_park({}): hidden and parked offscreen", label);
}

void Overlays::show_sequence(OverlayKind kind, std::string_view event, const std::string& payload,
                             const Reshow& reshow) {
    const std::string_view label = overlay_window(kind).label;
    const auto send_and_wait = [&](std::chrono::milliseconds patience) {
        ReadyWait ready(shell_, label);
        shell_.emit_json_to(label, event, payload);
        return ready.wait(patience);
    };
    if (send_and_wait(waits_.first_answer)) return;
    log::warn("emit_and_wait_ready({}): no readiness within {}ms — soft retry", label,
              waits_.first_answer.count());
    if (send_and_wait(waits_.retry_answer)) {
        log::info("emit_and_wait_ready({}): soft retry succeeded", label);
        return;
    }
    log::warn("emit_and_wait_ready({}): soft retry failed — hard retry (destroy + recreate)", label);
    if (shell_.has_window(label))
        if (const auto closed = shell_.close_window(label); !closed)
            log::warn("emit_and_wait_ready({}): destroy failed: {}", label, closed.error());
    if (!clock_.sleep(waits_.before_recreate)) return;
    if (const auto made = ensure(kind); !made) {
        log::warn("emit_and_wait_ready({}): recreate failed: {}", label, made.error());
        return;
    }
    reshow();
    if (send_and_wait(waits_.retry_answer))
        log::info("emit_and_wait_ready({}): hard retry succeeded", label);
    else
        log::warn("emit_and_wait_ready({}): all retries exhausted — overlay may be broken", label);
}

}  // namespace bw
