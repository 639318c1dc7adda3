#include "commands/commands.h"

namespace bw {

void add_commands(Dispatcher& commands) {
    add_action_commands(commands);
    add_chat_commands(commands);
    add_clipboard_commands(commands);
    add_connection_commands(commands);
    add_execution_commands(commands);
    add_file_output_commands(commands);
    add_history_commands(commands);
    add_hotkey_commands(commands);
    add_prompt_commands(commands);
    add_transform_commands(commands);
    add_update_commands(commands);
    add_user_data_commands(commands);
    add_general_commands(commands);
    add_locale_commands(commands);
    add_provider_commands(commands);
    add_custom_api_commands(commands);
    add_settings_commands(commands);
    add_speech_commands(commands);
    add_transcription_commands(commands);
    add_audio_commands(commands);
}

}  // namespace bw
