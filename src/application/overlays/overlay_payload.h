#pragma once

// For the overlays' own sources only: the show events' payloads, whose keys come out sorted.

#include "application/overlays/overlays.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string_view>

namespace bw::overlay_payload {

/// An absent value goes out as null.
template <class T>
nlohmann::json optional_value(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

/// A number that is not finite goes out as null.
inline nlohmann::json number(double value) {
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

inline nlohmann::json appearance(const OverlayAppearance& look, std::string_view scale_key, bool with_box) {
    nlohmann::json payload = nlohmann::json::object();
    payload["bg_color"] = look.bg_color;
    payload["text_color"] = look.text_color;
    if (with_box) payload["box_color"] = look.box_color;
    payload[std::string(scale_key)] = number(look.scale);
    payload["opacity"] = number(look.opacity);
    payload["opacity_mode"] = look.full_opacity ? "full" : "background";
    return payload;
}

}  // namespace bw::overlay_payload
