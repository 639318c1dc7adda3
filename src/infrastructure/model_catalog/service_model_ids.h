#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// The id under which a service takes a model that the public list names `public_name`, or nothing when the
/// service would refuse every form of it: the list's names are its own, not always the services'.
std::optional<std::string> service_model_id(std::string_view provider_id, std::string_view public_name);

}  // namespace bw
