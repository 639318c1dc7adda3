#pragma once

#include "base/result.h"

#include <string>

namespace bw {

struct AppState;
struct ChatOverlayRequest;

/// Continues an action's input and result as a new conversation with the connection, and opens it in the
/// chat overlay as a result chat. `show` says how; its conversation and mode are filled in here.
Result<> open_result_chat(AppState& state, const std::string& connection_id, std::string input_text,
                          std::string result_text, ChatOverlayRequest show);

/// The connection that a result pop-up turned into a chat talks to: the pop-up's own when it can chat,
/// else the chat default, else the routing default, else the pop-up's unchanged.
std::string result_chat_connection(AppState& state, const std::string& connection_id);

}  // namespace bw
