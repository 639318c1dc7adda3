#pragma once

#include "base/file_io.h"

#include <string>
#include <vector>

namespace bw::native {

/// The graphics adapters that the kernel lists below `drm_folder` (normally /sys/class/drm), named by
/// their vendor, in the order of their cards.
std::vector<std::string> adapters_below(const Path& drm_folder);

}  // namespace bw::native
