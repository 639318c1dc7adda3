#pragma once

#include "base/file_io.h"

namespace bw {

class Folders;

/// The folder of all the user's data. Each call creates it if it is missing.
Path get_data_dir(Folders& folders);

}  // namespace bw
