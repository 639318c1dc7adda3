#pragma once

#include "config/settings.h"
#include "domain/connection.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The routing defaults name one connection per capability in the settings; each connection's `default_for`
/// lists the capabilities for which it is that default. Only these operations change either side.
namespace bw {

/// The capabilities in the order in which routing steps walk them.
inline constexpr std::array routing_order{Capability::llm, Capability::stt, Capability::vision,
                                          Capability::tts, Capability::sts};

std::optional<std::string>& routing_field(SettingsSchema& settings, Capability capability);

/// The connection chosen for a run where one is, else the routing default of the capability.
std::optional<std::string> chosen_or_default(const SettingsSchema& settings, Capability capability,
                                             const std::optional<std::string>& chosen);

/// Makes the connection (or nobody) the default, and leaves the capability in no other `default_for`.
void assign_routing_default(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                            std::string_view name, const std::optional<std::string>& id);

/// Settles who serves each capability once `record` is stored. `connections` already holds the record, or
/// its previous version, under the record's id. A capability that the record lost goes to the first other
/// connection that has it, or to nobody.
void reconcile_routing_defaults(ConnectionDefinition& record, std::vector<ConnectionDefinition>& connections,
                                SettingsSchema& settings);

/// The defaults that name none of `leaving` go to the first remaining connection with the capability, or are
/// cleared.
void hand_over_routing_defaults(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                                const std::vector<std::string>& leaving);

/// The settings fields in which the chat and the prompt bar keep a connection of their own, in place of the
/// routing default.
inline constexpr std::array chosen_connection_fields{
    &SettingsSchema::chat_llm_connection_id, &SettingsSchema::chat_stt_connection_id,
    &SettingsSchema::promptbar_llm_connection_id, &SettingsSchema::promptbar_stt_connection_id};

/// The chat's and the prompt bar's own connections, where they name a leaving one, are cleared: they then
/// follow the routing default.
void forget_chosen_connections(SettingsSchema& settings, const std::vector<std::string>& leaving);

/// Every settings field that names `from`, routing defaults and own choices alike, names `to` instead.
void rename_connection_in_settings(SettingsSchema& settings, std::string_view from, const std::string& to);

/// The defaults that name `connection` for a capability it no longer has go to the first other connection
/// with the capability, or are cleared.
void release_lost_capabilities(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                               const ConnectionDefinition& connection);

/// Whether a connection (or its parent) has a stored API key.
using HasKey = std::function<bool(const ConnectionDefinition&)>;

/// At start-up: clears defaults that name no connection and fills empty ones from `default_for`, then from
/// the first connection with the capability, taking only connections with a key. True when anything changed.
bool repair_routing_defaults(SettingsSchema& settings, const std::vector<ConnectionDefinition>& connections,
                             const HasKey& has_key);

}  // namespace bw
