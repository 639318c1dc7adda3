#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "infrastructure/transforms/regex_transform.h"

#include <string>

namespace bw {
namespace {

Result<std::string> preview_regex(const std::string& pattern, const std::string& replacement,
                                  const std::string& test_input) {
    return preview_regex_transform(pattern, replacement, test_input);
}

}  // namespace

void add_transform_commands(Dispatcher& commands) {
    commands.sync("preview_regex_transform", preview_regex, "pattern", "replacement", "testInput");
}

}  // namespace bw
