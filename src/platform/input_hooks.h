#pragma once

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace bw {

/// The modifier keys physically held at one moment; either key of a pair counts.
struct HeldModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool cmd = false;

    [[nodiscard]] bool any_but_cmd() const { return ctrl || alt || shift; }
    friend bool operator==(const HeldModifiers&, const HeldModifiers&) = default;
};

enum class MouseButton : std::uint8_t { left, middle, right, x1, x2, other };

/// Every key press, key release and mouse click of the whole desktop, as the hotkey service sees them.
/// Keys are Windows virtual-key codes, whatever the system: this layer translates its own codes, by the
/// keyboard layout in use. Key presses that this program sends itself are never reported.
class InputHooks {
public:
    virtual ~InputHooks() = default;

    struct Handlers {
        /// Answers whether the press belongs to us; where the hooks swallow, it then reaches no program.
        std::function<bool(std::uint32_t key)> key_pressed;
        std::function<void(std::uint32_t key)> key_released;
        /// Button presses only; clicks are never swallowed.
        std::function<void(MouseButton button)> button_pressed;
    };

    /// Delivers input to `handlers` on the calling thread until `stop` is signalled or the hooks fail.
    /// With `swallow`, a key press that `key_pressed` claims reaches no program; only the keys named in
    /// `set_claimable_keys` can be claimed, every other press passes on whatever the handler answers.
    virtual Result<> run(bool swallow, Handlers handlers, std::stop_token stop) = 0;

    /// The keys whose presses a swallowing run may claim. Callable from any thread, also while running.
    virtual void set_claimable_keys(std::vector<std::uint32_t> keys) = 0;

    virtual HeldModifiers held_modifiers() = 0;
};

}  // namespace bw
