#pragma once

#include "base/file_io.h"
#include "domain/action.h"
#include "locale/translate.h"

#include <optional>
#include <vector>

namespace bw {

/// The 30 actions that the program ships, in their built order (not by `sequence`), made afresh on each
/// call: names and descriptions from the English table, both time stamps now. `desktop` is where the
/// save-to-file action saves; without one, it has no folder.
std::vector<ActionDefinition> builtin_default_actions(const std::optional<Path>& desktop);

/// Puts the names and descriptions of built-in actions into the language of `to` wherever they still read as
/// the program wrote them, in the language of `from` or in English; a text that the user changed stays.
/// Answers how many texts changed.
int follow_language(std::vector<ActionDefinition>& actions, const TextTable& from, const TextTable& to);

}  // namespace bw
