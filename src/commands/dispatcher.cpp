#include "commands/dispatcher.h"

#include "base/log.h"
#include "base/text.h"

#include <stdexcept>

namespace bw {

Result<AppState*> Call::state() const {
    if (state_) return state_;
    return fail("`state` is not ready yet for command `{}`", command_);
}

Result<const Json*> Call::find(std::string_view key) {
    if (!arguments_) {
        auto parsed = JsonBox::parse(payload_, DuplicateKeys::last_wins);
        if (!parsed) TRY(invalid(key, parsed.error()));
        arguments_ = *std::move(parsed);
    }
    return find_member(**arguments_, key);
}

Result<> Call::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid argument `{}` for command `{}`: {}", key, command_, reason);
}

Dispatcher::Dispatcher(Tasks& tasks) : tasks_(tasks), command_thread_(tasks, "commands") {}

void Dispatcher::add(std::string name, Command command) {
    const auto [entry, is_new] = commands_.try_emplace(std::move(name), std::move(command));
    if (!is_new) throw std::logic_error("Command added twice: " + entry->first);
}

void Dispatcher::dispatch_command(std::string_view name, std::string payload, Respond respond) {
    const auto entry = commands_.find(name);
    if (entry == commands_.end()) return respond(fail("Command {} not found", first_chars(name, 100)));

    Job job = [this, entry, payload = std::move(payload), respond = std::move(respond)]() mutable {
        respond(answer(entry->first, entry->second, payload));
    };
    if (entry->second.runs == Runs::in_order)
        command_thread_.post(std::move(job));
    else
        tasks_.spawn(entry->first, std::move(job));
}

Answer Dispatcher::answer(const std::string& name, const Command& command, std::string_view payload) {
    try {
        Call call(name, payload, state_);
        return command.body(call);
    } catch (const std::exception& error) {
        log::error("[cmd] {} failed: {}", name, error.what());
        return fail(error.what());
    }
}

}  // namespace bw
