#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

struct AppState;
struct ConnectionDefinition;

/// The connection through which transcriptions reach our own speech server.
inline constexpr std::string_view local_connection_name = "Local Whisper STT";

std::string local_endpoint(std::uint16_t port);

/// Ours by name, or by provider and model when it also points at our own server: a "localai" connection
/// to another machine is the user's and is left alone.
bool is_local_whisper_connection(const ConnectionDefinition& connection);

/// The server takes the first free port of its range, which need not be the one it had last time: our
/// connection follows it, so that no recording goes to whatever listens on the old one.
void point_connection_at(AppState& state, std::uint16_t port);

}  // namespace bw
