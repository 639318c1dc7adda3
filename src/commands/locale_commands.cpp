/*
 * Answers the pages' questions about language: the texts to show, the languages on offer and the
 * one the system uses.
 */
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/data_dir.h"
#include "config/settings.h"
#include "infrastructure/locale_service/locale_files.h"
#include "platform/user_locale.h"
#include "state/app_state.h"

namespace bw {
namespace {

TextTable get_ui_text(AppState& state) {
    // Copied out first, so the settings are unlocked again before the texts are gathered.
    const auto language = state.settings->lock()->app.language;
    return ui_texts(state.data_dir, language);
}

std::vector<LanguageEntry> get_available_languages(const Platform& platform) {
    return available_languages(get_data_dir(*platform.folders));
}

std::optional<std::string> get_os_locale(const Platform& platform) {
    // Empty when the platform gives no locale name, so the caller needs a language of its own to
    // fall back on.
    const auto name = platform.user_locale->name();
    return name ? language_of_locale(*name) : std::nullopt;
}

}  // namespace

void add_locale_commands(Dispatcher& commands) {
    commands.sync("get_ui_text", get_ui_text);
    commands.sync("get_available_languages", get_available_languages);
    commands.sync("get_os_locale", get_os_locale);
}

}  // namespace bw
