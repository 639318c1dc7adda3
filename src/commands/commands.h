#pragma once

namespace bw {

class Dispatcher;

/// Adds the commands of every area. Those about the main window itself are added by start-up.
void add_commands(Dispatcher& commands);

// One for each file of this folder.
/// Reading and editing the user's actions.
void add_action_commands(Dispatcher& commands);
void add_chat_commands(Dispatcher& commands);
void add_clipboard_commands(Dispatcher& commands);
void add_connection_commands(Dispatcher& commands);
void add_execution_commands(Dispatcher& commands);
void add_file_output_commands(Dispatcher& commands);
void add_history_commands(Dispatcher& commands);
void add_hotkey_commands(Dispatcher& commands);
/// The quick prompts, and the user's retry and strip phrases.
void add_prompt_commands(Dispatcher& commands);
void add_transform_commands(Dispatcher& commands);
/// Offering a newer release, and installing it once its signature checks out.
void add_update_commands(Dispatcher& commands);
/// Export, import and deletion of all the user's data.
void add_user_data_commands(Dispatcher& commands);
void add_general_commands(Dispatcher& commands);
void add_locale_commands(Dispatcher& commands);
void add_provider_commands(Dispatcher& commands);
/// Importing, exporting, checking and trying custom API configurations, and the template gallery.
void add_custom_api_commands(Dispatcher& commands);

/// Reading and patching the settings, their defaults, and leaving read-only mode.
void add_settings_commands(Dispatcher& commands);
void add_speech_commands(Dispatcher& commands);
/// Dictation, its reruns from the history, chat voice input and audio quick prompts.
void add_transcription_commands(Dispatcher& commands);
/// Generated audio: voice changes of a recording, and the preview of takes.
void add_audio_commands(Dispatcher& commands);

}  // namespace bw
