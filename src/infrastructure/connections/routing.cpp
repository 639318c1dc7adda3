/*
 * Keeps two records of the same fact in step: the settings field that names the default connection
 * of a capability, and the `default_for` list of that connection. Assigning and reconciling give a
 * default to a given connection, while the operations for leaving connections and lost
 * capabilities look for an heir in list order. They reach the settings through one accessor that
 * returns a reference to the field, so reading and writing share the same mapping. The start-up
 * repair differs in that it takes the connections as constant and changes only the settings.
 */
#include "infrastructure/connections/routing.h"

#include "base/log.h"

#include <algorithm>

namespace bw {
namespace {

bool contains(const std::vector<Capability>& list, Capability capability) {
    return std::ranges::find(list, capability) != list.end();
}

// Keeps the list free of duplicates and in order of first insertion.
void add_once(std::vector<Capability>& list, Capability capability) {
    if (!contains(list, capability)) list.push_back(capability);
}

void remove_all(std::vector<Capability>& list, Capability capability) {
    std::erase(list, capability);
}

bool names_a_connection(const std::optional<std::string>& id,
                        const std::vector<ConnectionDefinition>& connections) {
    return id && find_connection(connections, *id);
}

/// Makes the first connection with the capability, other than `excluded`, its default; or clears it.
void hand_to_first_other(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                         Capability capability,
                         const std::function<bool(const ConnectionDefinition&)>& excluded) {
    // A reference into the settings, so the writes below change the default itself.
    auto& field = routing_field(settings, capability);
    // List order decides, so moving connections around can change who inherits.
    const auto heir = std::ranges::find_if(connections, [&](const ConnectionDefinition& connection) {
        return !excluded(connection) && connection.has(capability);
    });
    if (heir == connections.end()) {
        field.reset();
        return;
    }
    // Both sides are written together: the heir lists the capability and the settings name the
    // heir. The `default_for` of an excluded connection is not touched here.
    add_once(heir->default_for, capability);
    field = heir->connection_id;
}

// The key check stands last in the condition, so it runs only for connections that already fit.
// Null means that no connection qualifies.
const ConnectionDefinition* first_with_key(const std::vector<ConnectionDefinition>& connections,
                                           Capability capability, bool from_default_for,
                                           const HasKey& has_key) {
    for (const auto& connection : connections)
        if (connection.has(capability) && (!from_default_for || connection.is_default_for(capability)) &&
            has_key(connection))
            return &connection;
    return nullptr;
}

}  // namespace

std::optional<std::string>& routing_field(SettingsSchema& settings, Capability capability) {
    auto& routing = settings.routing_defaults;
    switch (capability) {
        case Capability::stt: return routing.default_stt_connection_id;
        case Capability::llm: return routing.default_llm_connection_id;
        case Capability::vision: return routing.default_vision_connection_id;
        case Capability::tts: return routing.default_tts_connection_id;
        case Capability::sts: return routing.default_sts_connection_id;
    }
    // Reached only by a value outside the cases above; the caller still gets a valid reference.
    return routing.default_llm_connection_id;
}

std::optional<std::string> chosen_or_default(const SettingsSchema& settings, Capability capability,
                                             const std::optional<std::string>& chosen) {
    // An empty text counts as no choice. The result can still be null when the capability has no
    // default either.
    if (chosen && !chosen->empty()) return chosen;
    // Reading only: the field is not changed through the reference.
    return routing_field(const_cast<SettingsSchema&>(settings), capability);
}

void assign_routing_default(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                            std::string_view name, const std::optional<std::string>& id) {
    const auto capability = capability_from_name(name);
    // An unknown capability name changes nothing.
    if (!capability) return;
    // A null id differs from every connection id, so clearing the default strips the capability
    // from all lists.
    for (auto& connection : connections)
        if (connection.connection_id != id) remove_all(connection.default_for, *capability);
    // The connection must offer the capability to list it.
    if (id)
        if (auto* const chosen = find_connection(connections, *id); chosen && chosen->has(*capability))
            add_once(chosen->default_for, *capability);
    routing_field(settings, *capability) = id;
}

// Works in three steps: collect what the record claims, give it those defaults, then pass on the
// defaults it held but did not claim. The record's `default_for` is rewritten on the way, so the
// caller should store the record after this call.
void reconcile_routing_defaults(ConnectionDefinition& record, std::vector<ConnectionDefinition>& connections,
                                SettingsSchema& settings) {
    const auto& id = record.connection_id;
    // Drops duplicates and capabilities that the record does not offer.
    std::vector<Capability> claimed;
    for (const auto capability : record.default_for)
        if (record.has(capability)) add_once(claimed, capability);
    // The record also claims what nobody serves. Say it offers llm and stt and lists only llm: if
    // the stt default is empty or names an unknown connection, it claims both; if it names an
    // existing other one, only llm.
    for (const auto capability : record.capabilities) {
        const auto& current = routing_field(settings, capability);
        // A default that already names the record is not claimed here. That is how a default can
        // be given up: it is missing from `claimed`, so the last loop hands it on.
        if (!current || (*current != id && !find_connection(connections, *current)))
            add_once(claimed, capability);
    }
    record.default_for = claimed;

    // Compares ids, not addresses, because `connections` may hold an earlier version of the record
    // as a separate object.
    const auto is_record = [&](const ConnectionDefinition& connection) {
        return connection.connection_id == id;
    };
    for (const auto capability : claimed) {
        routing_field(settings, capability) = id;
        for (auto& connection : connections)
            if (!is_record(connection)) remove_all(connection.default_for, capability);
    }
    // A capability given up, or no longer offered at all, goes to whoever else has it.
    for (const auto capability : routing_order)
        if (routing_field(settings, capability) == id && !contains(claimed, capability))
            hand_to_first_other(settings, connections, capability, is_record);
}

void hand_over_routing_defaults(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                                const std::vector<std::string>& leaving) {
    // Matching by id works whether or not the leaving connections are still in the list.
    const auto is_leaving = [&](const ConnectionDefinition& connection) {
        return std::ranges::find(leaving, connection.connection_id) != leaving.end();
    };
    for (const auto capability : routing_order) {
        const auto& field = routing_field(settings, capability);
        if (field && std::ranges::find(leaving, *field) != leaving.end())
            hand_to_first_other(settings, connections, capability, is_leaving);
    }
}

void forget_chosen_connections(SettingsSchema& settings, const std::vector<std::string>& leaving) {
    // Walks member pointers, so a field added to that array is covered here and in the renaming
    // too.
    for (const auto field : chosen_connection_fields)
        if (auto& chosen = settings.*field; chosen && std::ranges::find(leaving, *chosen) != leaving.end())
            chosen.reset();
}

// `from` must not view a text inside the settings: renaming that holder would change what the
// later comparisons see. The connections' `default_for` lists hold capabilities, not ids, and need
// no change.
void rename_connection_in_settings(SettingsSchema& settings, std::string_view from, const std::string& to) {
    const auto rename = [&](std::optional<std::string>& holder) {
        // An unset field equals no id and stays unset.
        if (holder == from) holder = to;
    };
    for (const auto capability : routing_order) rename(routing_field(settings, capability));
    for (const auto field : chosen_connection_fields) rename(settings.*field);
}

// Expects `connection` in its new state, with the capability already gone. Defaults for
// capabilities it still has stay with it.
void release_lost_capabilities(SettingsSchema& settings, std::vector<ConnectionDefinition>& connections,
                               const ConnectionDefinition& connection) {
    const auto is_it = [&](const ConnectionDefinition& other) {
        return other.connection_id == connection.connection_id;
    };
    for (const auto capability : routing_order)
        if (routing_field(settings, capability) == connection.connection_id && !connection.has(capability))
            hand_to_first_other(settings, connections, capability, is_it);
}

bool repair_routing_defaults(SettingsSchema& settings, const std::vector<ConnectionDefinition>& connections,
                             const HasKey& has_key) {
    bool changed = false;
    for (const auto capability : routing_order) {
        auto& field = routing_field(settings, capability);
        // A default that names an existing connection is kept without asking for its key; the key
        // matters only when a new one is picked.
        if (!field || names_a_connection(field, connections)) continue;
        log::warn("[create_app_state] Clearing stale routing default: {}", *field);
        field.reset();
        changed = true;
    }
    // The first pass honours `default_for`, the second takes anyone suitable. If A and B both
    // offer tts and have keys, and only B lists it as default, B wins even when A comes first.
    for (const bool from_default_for : {true, false})
        for (const auto capability : routing_order) {
            auto& field = routing_field(settings, capability);
            // Skips defaults that were valid from the start and those filled by the first pass.
            if (field) continue;
            const auto* const chosen = first_with_key(connections, capability, from_default_for, has_key);
            if (!chosen) continue;
            field = chosen->connection_id;
            changed = true;
            if (from_default_for)
                log::info("[create_app_state] Reconstructed routing default for '{}' -> '{}'",
                          name_of(capability), chosen->connection_id);
            else
                log::info("[create_app_state] Auto-assigned routing default for '{}' -> '{}' (fallback)",
                          name_of(capability), chosen->connection_id);
        }
    // Also true when a stale default was cleared and nobody could take its place.
    return changed;
}

}  // namespace bw
