#include "commands/dispatcher.h"

#include "base/log.h"
#include "base/redact.h"
#include "base/text.h"

#include <algorithm>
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

Dispatcher::Dispatcher(Tasks& tasks, Platform platform, std::vector<CommandEntry> table)
    : tasks_(tasks),
      platform_(std::move(platform)),
      table_(std::move(table)),
      command_thread_(tasks, "commands") {}

void Dispatcher::check(const std::string& name, Runs runs, const command_detail::Shape& shape) const {
    const auto row = std::ranges::find(table_, name, &CommandEntry::name);
    const auto refuse = [&](std::string_view why) {
        throw std::logic_error(fmt::format("Command {} {} in the command table", name, why));
    };
    if (row == table_.end()) refuse("is not");
    if (row->runs != runs) refuse(fmt::format("runs {}", name_of(row->runs)));
    if (shape.takes_state != (row->state == CommandState::app))
        refuse(shape.takes_state ? "takes no state" : "takes the state");
    const auto describe = [](const std::vector<CommandArgument>& arguments) {
        std::vector<std::string> texts;
        for (const auto& [key, kind] : arguments) texts.push_back(fmt::format("{} ({})", key, kind));
        return join(texts, ", ");
    };
    if (describe(shape.arguments) != describe(row->arguments))
        refuse(fmt::format("takes [{}], not [{}],", describe(row->arguments), describe(shape.arguments)));
}

std::vector<std::string> Dispatcher::served() const {
    std::vector<std::string> names;
    for (const auto& [name, command] : commands_) names.push_back(name);
    return names;
}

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
        log::info("[cmd] {} called", name);
        Call call(name, payload, platform_, state_);
        return command.body(call);
    } catch (const std::exception& error) {
        // What went wrong may quote the call's own arguments, a key among them.
        auto text = redact_secrets(error.what());
        log::error("[cmd] {} failed: {}", name, text);
        return fail(std::move(text));
    }
}

}  // namespace bw
