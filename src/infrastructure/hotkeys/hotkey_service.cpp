/*
 * Turns key presses and mouse buttons from an input hook into trigger callbacks. start() spawns a
 * hook task whose handlers reach key_press and mouse_button; these match the input against the
 * bindings in one locked HotkeyState. A binding's match goes through dispatch, which spaces
 * firings out, while the one-shot paste, Enter and Escape moments skip that spacing. The callback
 * runs in a task of its own. The update and set methods rewrite the same state under the same
 * lock, and those that bind keys then publish the claimable ones to the hook.
 */
#include "infrastructure/hotkeys/hotkey_service.h"

#include "base/clock.h"
#include "base/guarded.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "config/settings.h"
#include "domain/hotkey.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace bw {
namespace {

using Instant = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

/// Binding matches closer together than this are dropped, whichever binding they come from.
constexpr auto trigger_spacing = milliseconds(300);
/// A click arms the paste only once the click itself has reached the program under the cursor.
constexpr auto click_paste_delay = milliseconds(150);

// Progress of one double press. Unarmed means that no first press is waiting; arming sets
// `last_press` in the same step.
struct DoubleTap {
    std::optional<Instant> last_press;
    bool armed = false;
};

// Everything the hook's matching reads and the setters write, kept behind one lock so that a press
// sees either the old or the new bindings, not a mixture.
struct HotkeyState {
    std::string main_key;
    Modifiers main_modifiers;
    bool main_double_tap = false;
    std::optional<std::string> main_mouse_trigger;
    std::vector<HotkeyBinding> action_bindings;
    std::vector<MouseTriggerBinding> action_mouse_bindings;
    std::optional<HotkeyBinding> prompt_library_hotkey;
    std::optional<std::string> prompt_library_mouse_trigger;
    std::optional<HotkeyBinding> chat_hotkey;
    std::optional<std::string> chat_mouse_trigger;
    std::optional<HotkeyBinding> repaste_hotkey;
    std::optional<std::string> repaste_mouse_trigger;
    std::optional<HotkeyBinding> paste_trigger_hotkey;
    // One window for all double presses; it arrives with the main trigger's settings, so updating
    // that trigger changes it for the other bindings as well.
    milliseconds double_tap_timeout{0};
    DoubleTap main_tap;
    DoubleTap prompt_library_tap;
    DoubleTap chat_tap;
    DoubleTap repaste_tap;
    // Keyed by action id and kept apart from `action_bindings`, so that replacing the bindings
    // need not lose a first press already made.
    std::map<std::string, DoubleTap, std::less<>> action_taps;
    // Shared by all bindings that go through dispatch; the paste, Enter and Escape moments neither
    // read nor set it.
    std::optional<Instant> last_trigger;
    /// Modifiers whose press the hook saw and whose release it has not seen yet.
    Modifiers tracked;
    bool recording_cancel_active = false;
    bool pl_dismiss_active = false;
    bool chat_dismiss_active = false;
    bool result_overlay_dismiss_active = false;
    bool processing_cancel_active = false;
    // At most one of these three is set, because set_paste_trigger_active clears them all before
    // it arms one.
    bool paste_trigger_enter = false;
    bool paste_trigger_click = false;
    bool paste_trigger_hotkey_active = false;

    void clear_paste_trigger() {
        paste_trigger_enter = paste_trigger_click = paste_trigger_hotkey_active = false;
        paste_trigger_hotkey.reset();
    }
};

Modifiers to_modifiers(const HeldModifiers& held) {
    Modifiers modifiers;
    if (held.ctrl) modifiers.add(Modifier::ctrl);
    if (held.alt) modifiers.add(Modifier::alt);
    if (held.shift) modifiers.add(Modifier::shift);
    if (held.cmd) modifiers.add(Modifier::cmd);
    return modifiers;
}

// For the log: the names appear in the fixed order of the list below, whatever order they were
// added in, and no modifiers give "{}".
std::string describe(Modifiers modifiers) {
    std::vector<std::string> names;
    for (const Modifier modifier : {Modifier::ctrl, Modifier::alt, Modifier::shift, Modifier::cmd})
        if (modifiers.has(modifier)) names.push_back(fmt::format("\"{}\"", name_of(modifier)));
    std::string text = "{";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
    return text + "}";
}

std::string describe(const std::optional<std::string>& text) {
    return text ? fmt::format("Some(\"{}\")", *text) : "None";
}

// Unlike binding_or_previous, a text that cannot be parsed yields no binding here, and nothing is
// logged.
std::optional<HotkeyBinding> parse_with_tap(const std::optional<std::string>& text, std::string_view id,
                                            bool double_tap) {
    if (!text) return std::nullopt;
    auto binding = parse_hotkey(*text, id);
    if (binding) binding->double_tap = double_tap;
    return binding;
}

/// The binding that `text` asks for, or none without a text. A text that cannot be read binds nothing in
/// its place, since its bare key would be taken from every program: `previous` stays.
std::optional<HotkeyBinding> binding_or_previous(const std::optional<std::string>& text, std::string_view id,
                                                 bool double_tap,
                                                 const std::optional<HotkeyBinding>& previous) {
    if (!text) return std::nullopt;
    auto binding = read_hotkey(*text, id);
    if (!binding) {
        log::error("Refused hotkey \"{}\" for {}: {}; the previous binding stays", *text, id,
                   binding.error());
        return previous;
    }
    binding->double_tap = double_tap;
    return *std::move(binding);
}

// The parsed form of the text, which mouse_button can compare as a plain string. A refused text
// yields none, so the old trigger is dropped rather than kept; a blank one does so without an
// error in the log.
std::optional<std::string> canonical_mouse_trigger(const std::optional<std::string>& text,
                                                   std::string_view id) {
    if (!text) return std::nullopt;
    auto binding = parse_mouse_trigger(*text, id);
    if (!binding) {
        if (!is_blank(*text))
            log::error("Refused mouse trigger \"{}\" for {}: it names no button or an unknown piece", *text,
                       id);
        return std::nullopt;
    }
    return std::move(binding->trigger);
}

/// The virtual keys that make each key name, found once from the names' own table.
const std::map<std::string, std::uint32_t, std::less<>>& keys_by_name() {
    // The static makes the 256 lookups happen on the first call alone, and the language guarantees
    // that calls made at once wait for that one initialisation.
    static const auto keys = [] {
        std::map<std::string, std::uint32_t, std::less<>> keys;
        for (std::uint32_t key = 0; key < 256; ++key)
            if (const auto name = key_name(key)) keys.emplace(std::string(*name), key);
        return keys;
    }();
    return keys;
}

}  // namespace

// The part that outlives the service object if it must: the hook task shares ownership of it.
// `clock` and `tasks` are plain references, so both have to outlive this object and the tasks it
// spawns.
struct HotkeyService::Core {
    Core(TriggerCallback callback, std::shared_ptr<InputHooks> hooks, Clock& clock, Tasks& tasks)
        : callback(std::move(callback)), hooks(std::move(hooks)), clock(clock), tasks(tasks) {}

    Guarded<HotkeyState> state{"Hotkey state"};
    TriggerCallback callback;
    std::shared_ptr<InputHooks> hooks;
    Clock& clock;
    Tasks& tasks;
    // Atomic because the hook's handlers read these flags for each input without taking
    // `hook_mutex`.
    std::atomic<bool> running = false;
    std::atomic<bool> suspended = false;
    /// Each start's hook acts only while its start is the latest.
    std::atomic<std::uint64_t> generation = 0;
    // Lets one start or stop run at a time and guards `hook_stop`; the bindings have their own
    // lock in `state`.
    std::mutex hook_mutex;
    std::stop_source hook_stop;

    /// Runs `change` under the state lock, or logs that the lock is poisoned.
    template <class Change>
    void change(std::string_view operation, Change&& change) {
        if (!state.if_sound(std::forward<Change>(change)))
            log::error("Hotkey state lock poisoned in {}", operation);
    }

    // Callers hold the state lock here. The task gets its own copy of the callback and the id, so
    // the callback runs outside that lock and does not depend on this object staying alive.
    void fire(std::optional<std::string> id) {
        tasks.spawn("hotkey-trigger", [callback = callback, id = std::move(id)] { callback(id); });
    }

    /// The rate-limited firing of a binding's match.
    void dispatch(HotkeyState& held, std::optional<std::string> id) {
        // Spacing is measured from the last firing, not from the last match, as a dropped match
        // leaves `last_trigger` alone. After a firing at 1000 ms, matches at 1100 and 1299 are
        // dropped and one at 1300 fires, since 300 is not less than the spacing.
        const Instant now = clock.now();
        // A time earlier than the last firing counts as too soon and is logged as 0 ms elapsed.
        if (held.last_trigger && (now < *held.last_trigger || now - *held.last_trigger < trigger_spacing)) {
            const auto elapsed = now < *held.last_trigger
                                     ? milliseconds(0)
                                     : std::chrono::duration_cast<milliseconds>(now - *held.last_trigger);
            log::info("Trigger suppressed (hard rate limit, elapsed={}ms)", elapsed.count());
            return;
        }
        held.last_trigger = now;
        log::debug("dispatch_trigger: firing (action_id={})", describe(id));
        fire(std::move(id));
    }

    /// Whether this press completes a double press.
    bool double_tap_fired(DoubleTap& tap, milliseconds timeout) {
        // With a timeout of 400 ms, presses at 0 and 300 complete a pair. Presses at 0, 500 and
        // 800 fire on the third: 500 comes too late and becomes the new first press, and 800
        // follows it by 300.
        const Instant now = clock.now();
        if (!tap.armed) {
            tap = {.last_press = now, .armed = true};
            return false;
        }
        const bool in_time = tap.last_press && (now < *tap.last_press || now - *tap.last_press <= timeout);
        if (in_time) {
            // Starting afresh keeps a third quick press from forming a second pair with the press
            // that just fired.
            tap = {};
            return true;
        }
        tap.last_press = now;
        return false;
    }

    // `tap` matters for double-press bindings alone. A completed pair is used up even if dispatch
    // then drops it for coming too soon after another firing.
    void dispatch_binding(HotkeyState& held, const HotkeyBinding& binding, DoubleTap& tap,
                          std::optional<std::string> id) {
        if (!binding.double_tap || double_tap_fired(tap, held.double_tap_timeout))
            dispatch(held, std::move(id));
    }

    /// Every key whose press some binding could claim.
    void publish_claimable_keys() {
        // The names are gathered under the state lock and handed to the hook after it. The set
        // removes duplicates, as several bindings may share a key with different modifiers. The
        // Enter and Escape moments add nothing, because key_press does not claim those presses.
        std::set<std::string> names;
        state.if_sound([&](const HotkeyState& held) {
            names.insert(held.main_key);
            for (const auto& binding : held.action_bindings) names.insert(binding.key);
            for (const auto* binding : {&held.prompt_library_hotkey, &held.chat_hotkey, &held.repaste_hotkey,
                                        &held.paste_trigger_hotkey})
                if (*binding) names.insert((*binding)->key);
        });
        std::vector<std::uint32_t> keys;
        // A name that no key code produces is left out, so a binding to it stays registered but
        // adds no claimable key.
        for (const auto& name : names)
            if (const auto found = keys_by_name().find(name); found != keys_by_name().end())
                keys.push_back(found->second);
        hooks->set_claimable_keys(std::move(keys));
    }

    bool key_press(std::uint32_t key);
    bool escape(HotkeyState& held);
    void mouse_button(MouseButton button);
};

// Fills in the main trigger only; the other bindings stay empty until their update methods run,
// and no hook exists before start().
HotkeyService::HotkeyService(TriggerCallback callback, const MainTrigger& main,
                             std::shared_ptr<InputHooks> hooks, Clock& clock, Tasks& tasks)
    : core_(std::make_shared<Core>(std::move(callback), std::move(hooks), clock, tasks)) {
    auto binding = read_hotkey(main.hotkey, trigger_id::main);
    if (!binding) {
        log::warn("Invalid main trigger hotkey {} ({}); falling back to <ctrl>+v", main.hotkey,
                  binding.error());
        // The fallback replaces just the key and its modifiers. The double-press setting, the
        // timeout and the mouse trigger below still come from `main`.
        binding = HotkeyBinding{.trigger_id = {}, .key = "v", .modifiers = {Modifier::ctrl}};
    }
    auto held = core_->state.lock();
    held->main_key = binding->key;
    held->main_modifiers = binding->modifiers;
    held->main_double_tap = main.double_tap;
    held->main_mouse_trigger = canonical_mouse_trigger(main.mouse_trigger, trigger_id::main);
    held->double_tap_timeout = milliseconds(main.double_tap_timeout_ms);
}

// stop() asks the hook to end without waiting for it. The hook task may run on for a while, which
// its own share of the core allows.
HotkeyService::~HotkeyService() {
    stop();
}

void HotkeyService::start(HotkeyMode mode) {
    const std::scoped_lock lock(core_->hook_mutex);
    // A start while running changes nothing, even for another mode; switching modes takes a stop()
    // first.
    if (core_->running.exchange(true)) return;
    // Taken before the hook is spawned, so that handlers of an earlier start that are still being
    // called turn inert at once.
    const std::uint64_t generation = ++core_->generation;
    // Releases that happened while no hook ran went unseen, so modifiers tracked before then
    // cannot be relied on.
    core_->state.if_sound([](HotkeyState& held) { held.tracked = {}; });
    // Published before the hook runs, so that it has the current keys from its first press on.
    core_->publish_claimable_keys();

    const bool swallow = mode != HotkeyMode::passive;
    const std::string thread = mode == HotkeyMode::passive          ? "hotkey-listener"
                               : mode == HotkeyMode::consume_native ? "hotkey-native"
                                                                    : "hotkey-grab";
    // The task captures the core strongly, which keeps the state and the hooks alive until run()
    // has returned, even if the service is destroyed meanwhile.
    core_->hook_stop = core_->tasks.spawn(thread, [core = core_, generation, swallow, thread] {
        // The handlers hold the service weakly: a hook that kept them would otherwise keep it alive.
        const auto current = [weak = std::weak_ptr(core), generation] {
            // Each input checks all three conditions anew. If a first start has generation 1,
            // stop() makes it 2 and the next start 3, so a late input from the first hook compares
            // 1 with 3 and gets null, although `running` is true again.
            auto live = weak.lock();
            return live && live->running && live->generation == generation ? live : nullptr;
        };
        InputHooks::Handlers handlers{
            .key_pressed =
                [current](std::uint32_t key) {
                    const auto live = current();
                    // A stale handler answers false, which leaves the press unclaimed.
                    return live && live->key_press(key);
                },
            .key_released =
                [current](std::uint32_t key) {
                    if (const auto live = current(); live && !live->suspended)
                        if (const auto modifier = modifier_name(key))
                            live->state.if_sound([&](HotkeyState& held) { held.tracked.remove(*modifier); });
                },
            .button_pressed =
                [current](MouseButton button) {
                    if (const auto live = current()) live->mouse_button(button);
                }};
        // run() holds this task until the hook ends, by the stop token or by an error; what
        // follows is the clean-up of that end.
        if (auto ran = core->hooks->run(swallow, std::move(handlers), this_task::stop_token()); !ran)
            log::error("{} error: {}", thread == "hotkey-grab" ? "Hotkey grab" : "Hotkey listener",
                       ran.error());
        // A later start owns the flag by now; this hook's end must not stop that one.
        std::uint64_t mine = generation;
        // Matters when the hook ends without stop(), as on an error: `running` then turns false
        // and a new start() is possible. After a stop() the generation has moved on, the exchange
        // fails and the flag is left alone.
        if (core->generation.compare_exchange_strong(mine, generation)) core->running = false;
    });
    log::info("HotkeyService started ({} mode)", name_of(mode));
}

// The flag and the generation change before the stop request, so inputs delivered while the hook
// winds down already find no live core. Calling it again, or before any start, only advances the
// generation and clears the tracked modifiers.
void HotkeyService::stop() {
    const std::scoped_lock lock(core_->hook_mutex);
    const bool was_running = core_->running.exchange(false);
    ++core_->generation;
    core_->hook_stop.request_stop();
    core_->state.if_sound([](HotkeyState& held) { held.tracked = {}; });
    if (was_running) log::info("HotkeyService stopped");
}

bool HotkeyService::running() const {
    return core_->running;
}

void HotkeyService::set_suspended(bool suspended) {
    core_->suspended = suspended;
    // Keys released while suspended are never seen, and would otherwise count as held for good.
    core_->state.if_sound([](HotkeyState& held) { held.tracked = {}; });
    log::debug("HotkeyService suspended: {}", suspended);
}

// Rebuilds both action lists in one locked step. An action missing from `actions` or disabled
// loses its binding, and with it the fallback for the next update, because only the list being
// replaced is searched for a previous one.
void HotkeyService::update_actions(const std::vector<ActionTrigger>& actions) {
    core_->change("update_actions", [&](HotkeyState& held) {
        // The old list is moved out whole, to be looked up by id while the new one is filled.
        const auto previous = std::exchange(held.action_bindings, {});
        held.action_mouse_bindings.clear();
        std::set<std::string, std::less<>> double_taps;
        for (const ActionTrigger& action : actions) {
            if (!action.enabled) continue;
            // If an action held a working hotkey and its new text cannot be read, the old entry is
            // carried over unchanged, including its own double-press setting. A new action with
            // such a text gets no binding.
            const auto before = std::ranges::find(previous, action.id, &HotkeyBinding::trigger_id);
            if (auto binding =
                    binding_or_previous(action.hotkey, action.id, action.hotkey_double_tap,
                                        before == previous.end() ? std::nullopt : std::optional(*before))) {
                log::debug("Registered hotkey: {} -> {} (double_tap={})", *action.hotkey, action.id,
                           binding->double_tap);
                if (binding->double_tap) double_taps.insert(action.id);
                held.action_bindings.push_back(*std::move(binding));
            }
            // Mouse triggers have no such fallback: a text that cannot be parsed leaves the action
            // without one.
            if (action.mouse_trigger)
                if (auto binding = parse_mouse_trigger(*action.mouse_trigger, action.id)) {
                    log::debug("Registered mouse trigger: {} -> {}", *action.mouse_trigger, action.id);
                    held.action_mouse_bindings.push_back(*std::move(binding));
                }
        }
        // Drops the tap states of actions that no longer want a double press. For those that still
        // do, try_emplace leaves an existing state as it is, so a first press made just before the
        // update still counts.
        std::erase_if(held.action_taps,
                      [&](const auto& entry) { return !double_taps.contains(entry.first); });
        for (const auto& id : double_taps) held.action_taps.try_emplace(id);
    });
    core_->publish_claimable_keys();
}

// The hotkey text decides over the whole update: if it cannot be read, the new mouse trigger,
// timeout and double-press setting are ignored along with it.
void HotkeyService::update_main_trigger(const MainTrigger& main) {
    const auto binding = read_hotkey(main.hotkey, trigger_id::main);
    if (!binding) {
        log::warn("Invalid main trigger hotkey {} ({}); ignoring update", main.hotkey, binding.error());
        return;
    }
    core_->change("update_main_trigger", [&](HotkeyState& held) {
        held.main_modifiers = binding->modifiers;
        held.main_key = binding->key;
        held.main_double_tap = main.double_tap;
        held.double_tap_timeout = milliseconds(main.double_tap_timeout_ms);
        held.main_mouse_trigger = canonical_mouse_trigger(main.mouse_trigger, trigger_id::main);
        // Without this, a press of the old key could pair with the first press of the new one and
        // fire.
        held.main_tap = {};
    });
    log::info("Main trigger updated: {} (double_tap={}, timeout={}ms, mouse={})", main.hotkey,
              main.double_tap, main.double_tap_timeout_ms, describe(main.mouse_trigger));
    core_->publish_claimable_keys();
}

namespace {

/// The chat, repaste and prompt-library triggers differ only in their fields and names.
struct NamedTrigger {
    std::string_view id;
    std::string_view title;
    std::string_view operation;
    // Pointers to members let one piece of code read and write whichever trigger's fields it is
    // given; key_press and the setters below both rely on this.
    std::optional<HotkeyBinding> HotkeyState::* hotkey;
    DoubleTap HotkeyState::* tap;
};

constexpr NamedTrigger chat_trigger{trigger_id::chat, "Chat", "update_chat_hotkey", &HotkeyState::chat_hotkey,
                                    &HotkeyState::chat_tap};
constexpr NamedTrigger repaste_trigger{trigger_id::repaste, "Repaste", "update_repaste_hotkey",
                                       &HotkeyState::repaste_hotkey, &HotkeyState::repaste_tap};
constexpr NamedTrigger prompt_library_trigger{
    trigger_id::prompt_library, "Prompt Library", "update_prompt_library_hotkey",
    &HotkeyState::prompt_library_hotkey, &HotkeyState::prompt_library_tap};

}  // namespace

// Defines a setter for one named trigger. No text removes the binding, while an unreadable one
// keeps it; in both cases a half-made double press is forgotten. The log line shows the text asked
// for, not the binding that resulted.
#define BW_UPDATE_HOTKEY(method, trigger)                                                                  \
    void HotkeyService::method(const std::optional<std::string>& hotkey, bool double_tap) {                \
        core_->change((trigger).operation, [&](HotkeyState& held) {                                        \
            held.*(trigger).hotkey =                                                                       \
                binding_or_previous(hotkey, (trigger).id, double_tap, held.*(trigger).hotkey);             \
            held.*(trigger).tap = {};                                                                      \
        });                                                                                                \
        log::info("{} hotkey updated: {} (double_tap={})", (trigger).title, describe(hotkey), double_tap); \
        core_->publish_claimable_keys();                                                                   \
    }
BW_UPDATE_HOTKEY(update_chat_hotkey, chat_trigger)
BW_UPDATE_HOTKEY(update_repaste_hotkey, repaste_trigger)
BW_UPDATE_HOTKEY(update_prompt_library_hotkey, prompt_library_trigger)
#undef BW_UPDATE_HOTKEY

#define BW_UPDATE_MOUSE(method, field, id, title)                                                     \
    void HotkeyService::method(const std::optional<std::string>& trigger) {                           \
        core_->change(#method,                                                                        \
                      [&](HotkeyState& held) { held.field = canonical_mouse_trigger(trigger, id); }); \
        log::info(title " mouse trigger updated: {}", describe(trigger));                             \
    }
BW_UPDATE_MOUSE(update_chat_mouse_trigger, chat_mouse_trigger, trigger_id::chat, "Chat")
BW_UPDATE_MOUSE(update_repaste_mouse_trigger, repaste_mouse_trigger, trigger_id::repaste, "Repaste")
BW_UPDATE_MOUSE(update_prompt_library_mouse_trigger, prompt_library_mouse_trigger, trigger_id::prompt_library,
                "Prompt Library")
#undef BW_UPDATE_MOUSE

#define BW_SET_FLAG(method, field, text)                                         \
    void HotkeyService::method(bool active) {                                    \
        core_->change(#method, [&](HotkeyState& held) { held.field = active; }); \
        log::debug(text " hotkey active: {}", active);                           \
    }
BW_SET_FLAG(set_recording_cancel_active, recording_cancel_active, "Recording cancel")
BW_SET_FLAG(set_pl_dismiss_active, pl_dismiss_active, "PL dismiss")
BW_SET_FLAG(set_chat_dismiss_active, chat_dismiss_active, "Chat dismiss")
BW_SET_FLAG(set_result_overlay_dismiss_active, result_overlay_dismiss_active, "Result overlay dismiss")
BW_SET_FLAG(set_processing_cancel_active, processing_cancel_active, "Processing cancel")
#undef BW_SET_FLAG

void HotkeyService::set_paste_trigger_active(PasteWait wait, const std::optional<std::string>& hotkey) {
    // Clearing first makes the new wait replace an earlier one. `immediate` then arms nothing, so
    // passing it amounts to disarming.
    core_->change("set_paste_trigger_active", [&](HotkeyState& held) {
        held.clear_paste_trigger();
        switch (wait) {
            case PasteWait::immediate: break;
            case PasteWait::enter: held.paste_trigger_enter = true; break;
            case PasteWait::click: held.paste_trigger_click = true; break;
            case PasteWait::hotkey:
                held.paste_trigger_hotkey_active = true;
                // Without a usable hotkey text no key can trigger the paste, yet Escape still
                // cancels the wait, since escape() looks at the flag alone.
                held.paste_trigger_hotkey = parse_with_tap(hotkey, trigger_id::paste_trigger, false);
                break;
        }
    });
    // Indexed by the enumerator's value, so the order must follow PasteWait; at() throws on a
    // value beyond the list.
    constexpr std::array names{"Immediate", "WaitForEnter", "WaitForClick", "WaitForHotkey"};
    log::debug("Paste trigger active: {}", names.at(static_cast<std::size_t>(wait)));
    core_->publish_claimable_keys();
}

void HotkeyService::clear_paste_trigger() {
    core_->change("clear_paste_trigger", [](HotkeyState& held) { held.clear_paste_trigger(); });
}

bool HotkeyService::handle_key_press(std::uint32_t key) {
    return core_->key_press(key);
}

// Tries the candidates in a fixed order and stops at the first match: armed paste hotkey, main
// trigger, actions in list order, prompt library, chat, repaste, then Enter and Escape. The answer
// is true when a binding matched, even if nothing fired because it was the first of two presses or
// came too soon after another firing.
bool HotkeyService::Core::key_press(std::uint32_t key) {
    if (suspended) return false;
    // A modifier is noted and passed on; it cannot be claimed, even if it belongs to a binding.
    if (const auto modifier = modifier_name(key)) {
        state.if_sound([&](HotkeyState& held) { held.tracked.add(*modifier); });
        return false;
    }
    const auto name = key_name(key);
    if (!name) return false;
    const Modifiers probed = to_modifiers(hooks->held_modifiers());

    // Stays false when the lock is poisoned, since the matching is then skipped and the key
    // reaches the program.
    bool claimed = false;
    state.if_sound([&](HotkeyState& held) {
        // An armed paste hotkey comes first: it may well be the very hotkey that started the run.
        if (held.paste_trigger_hotkey_active && held.paste_trigger_hotkey &&
            held.paste_trigger_hotkey->key == *name &&
            probed.includes(held.paste_trigger_hotkey->modifiers)) {
            // Disarmed before firing, so the paste happens once and a repeated press falls through
            // to the ordinary bindings.
            held.clear_paste_trigger();
            fire(std::string(trigger_id::paste_trigger));
            claimed = true;
            return;
        }

        if (*name == held.main_key) {
            // The main trigger accepts either source of modifiers, while the other bindings trust
            // the probe alone. One source must hold the full set: for ctrl+shift, ctrl seen only
            // by the probe and shift only by the tracking is no match.
            const bool satisfied =
                probed.includes(held.main_modifiers) || held.tracked.includes(held.main_modifiers);
            log::info("Main chord key '{}' pressed, os_mods={}, tracked_mods={}, required={}, match={}",
                      *name, describe(probed), describe(held.tracked), describe(held.main_modifiers),
                      satisfied);
            if (satisfied) {
                if (!held.main_double_tap || double_tap_fired(held.main_tap, held.double_tap_timeout))
                    dispatch(held, std::nullopt);
                // The first press of a double press is claimed too, though nothing has fired yet.
                claimed = true;
                return;
            }
        }

        // Modifiers beyond the required ones do not prevent a match, so with ctrl+k listed before
        // ctrl+shift+k, pressing ctrl+shift+k fires the first. The order of the actions therefore
        // matters.
        for (const HotkeyBinding& binding : held.action_bindings)
            if (binding.key == *name && probed.includes(binding.modifiers)) {
                // The subscript creates a tap state for an action that has none; for a
                // single-press binding it stays unused until update_actions removes it.
                dispatch_binding(held, binding, held.action_taps[binding.trigger_id], binding.trigger_id);
                claimed = true;
                return;
            }

        for (const NamedTrigger& trigger : {prompt_library_trigger, chat_trigger, repaste_trigger}) {
            const auto& binding = held.*trigger.hotkey;
            if (binding && binding->key == *name && probed.includes(binding->modifiers)) {
                dispatch_binding(held, *binding, held.*trigger.tap, std::string(trigger.id));
                claimed = true;
                return;
            }
        }

        // Reached only when no binding above took the key, and held modifiers are not looked at.
        // Clearing the flag makes the next Enter an ordinary one.
        if (held.paste_trigger_enter && *name == "return") {
            held.paste_trigger_enter = false;
            fire(std::string(trigger_id::paste_trigger));
            return;  // The Enter reaches the program too.
        }
        // The result is not used, so `claimed` stays false and Escape goes on to the program even
        // when it fired something.
        if (*name == "escape") escape(held);
    });
    return claimed;
}

/// The first armed Escape moment fires, and only its flags are cleared.
bool HotkeyService::Core::escape(HotkeyState& held) {
    // A waiting paste goes before the other moments. If a recording cancel is armed as well, the
    // first Escape cancels the paste and the second the recording.
    if (held.paste_trigger_enter || held.paste_trigger_click || held.paste_trigger_hotkey_active) {
        held.clear_paste_trigger();
        fire(std::string(trigger_id::paste_trigger_cancel));
        return true;
    }
    // The order is the priority: one Escape serves one moment, and later entries stay armed for
    // the next press.
    const std::pair<bool HotkeyState::*, std::string_view> moments[] = {
        {&HotkeyState::recording_cancel_active, trigger_id::recording_cancel},
        {&HotkeyState::pl_dismiss_active, trigger_id::pl_dismiss},
        {&HotkeyState::chat_dismiss_active, trigger_id::chat_dismiss},
        {&HotkeyState::result_overlay_dismiss_active, trigger_id::result_overlay_dismiss},
        {&HotkeyState::processing_cancel_active, trigger_id::processing_cancel}};
    for (const auto& [flag, id] : moments)
        if (held.*flag) {
            held.*flag = false;
            if (id == trigger_id::processing_cancel)
                log::info("[cancel_diag] Escape pressed → firing PROCESSING_CANCEL_SENTINEL");
            fire(std::string(id));
            return true;
        }
    log::info("[cancel_diag] Escape pressed but no handler active: rec={} pl={} chat={} ro={} pc={}",
              held.recording_cancel_active, held.pl_dismiss_active, held.chat_dismiss_active,
              held.result_overlay_dismiss_active, held.processing_cancel_active);
    return false;
}

// Buttons are observed and not claimed, so nothing is returned to the hook. An armed click paste
// comes first, then the main trigger, the actions, and the prompt library, chat and repaste
// triggers.
void HotkeyService::Core::mouse_button(MouseButton button) {
    if (suspended) return;
    // Indexed by the value of MouseButton, so the order must follow that enum. These names also go
    // into the text compared with the stored triggers, so they must be spelled as the parsed
    // triggers spell them.
    constexpr std::array names{"left", "middle", "right", "x1", "x2", "other"};
    if (button == MouseButton::right || button == MouseButton::other) return;
    const std::string_view name = names.at(static_cast<std::size_t>(button));
    if (button != MouseButton::left) log::info("Mouse button press received: {}", name);

    bool click_paste = false;
    // Read before the state lock is taken, as in key_press, so the lock is not held during the
    // query.
    const HeldModifiers held_keys = hooks->held_modifiers();
    state.if_sound([&](HotkeyState& held) {
        if (held.paste_trigger_click && button == MouseButton::left) {
            // Disarmed under the lock, so a second click cannot start a second paste.
            held.paste_trigger_click = false;
            click_paste = true;
            return;
        }
        Modifiers probed = to_modifiers(held_keys);
        // An ordinary left click, or one with only cmd held, ends here and cannot match a trigger.
        if (button == MouseButton::left && !held_keys.any_but_cmd()) return;
        // Dropping cmd makes ctrl+cmd+click count as ctrl+click.
        probed.remove(Modifier::cmd);
        // Matching is by equality of the whole text, so here an extra modifier does spoil the
        // match: with ctrl+shift held, a trigger for ctrl and the same button does not fire. Key
        // bindings are looser and tolerate extra modifiers.
        const std::string text = mouse_trigger_text(probed, name);
        log::debug("Mouse trigger string: '{}' (modifiers: {})", text, describe(probed));
        if (held.main_mouse_trigger) {
            log::debug("Checking against main_trigger_mouse: '{}'", *held.main_mouse_trigger);
            if (*held.main_mouse_trigger == text) {
                log::info("Main mouse trigger matched: '{}'", text);
                dispatch(held, std::nullopt);
                return;
            }
        }
        for (const MouseTriggerBinding& binding : held.action_mouse_bindings)
            if (binding.trigger == text) {
                dispatch(held, binding.trigger_id);
                return;
            }
        const std::pair<std::optional<std::string> HotkeyState::*, std::string_view> others[] = {
            {&HotkeyState::prompt_library_mouse_trigger, trigger_id::prompt_library},
            {&HotkeyState::chat_mouse_trigger, trigger_id::chat},
            {&HotkeyState::repaste_mouse_trigger, trigger_id::repaste}};
        // An unset trigger compares unequal to any text, so it needs no separate test.
        for (const auto& [field, id] : others)
            if (held.*field == text) {
                dispatch(held, std::string(id));
                return;
            }
    });
    // Spawned after the lock is released. The delay runs in this task, which keeps the hook thread
    // free, and a sleep that answers false ends it without a paste.
    if (click_paste)
        tasks.spawn("hotkey-click-paste", [callback = callback, &clock = clock] {
            if (clock.sleep(click_paste_delay)) callback(std::string(trigger_id::paste_trigger));
        });
}

}  // namespace bw
