#pragma once

#include "base/record.h"
#include "base/tasks.h"
#include "commands/command_table.h"
#include "platform/platform.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace bw {

struct AppState;

/// One call's arguments, as a command's body asks for them.
class Call {
public:
    Call(std::string_view command, std::string_view payload, const Platform& platform, AppState* state)
        : command_(command), payload_(payload), platform_(platform), state_(state) {}

    [[nodiscard]] Result<AppState*> state() const;
    [[nodiscard]] const Platform& platform() const { return platform_; }

    /// An optional argument may be missing; any other may not.
    template <class T>
    Result<> read(std::string_view key, T& value) {
        TRY_ASSIGN(const Json* const json, find(key));
        if (!json) return is_optional<T> ? Result<>{} : invalid(key, "missing required key");
        const auto outcome = read_json(*json, value);
        return outcome ? Result<>{} : invalid(key, outcome.error().text());
    }

private:
    template <class T>
    static constexpr bool is_optional =
        std::is_constructible_v<T, std::nullopt_t> && requires(T value) { value.reset(); };

    Result<const Json*> find(std::string_view key);
    [[nodiscard]] Result<> invalid(std::string_view key, std::string_view reason) const;

    std::string_view command_;
    std::string_view payload_;
    const Platform& platform_;
    AppState* state_;
    std::optional<JsonBox> arguments_;
};

/// JSON text, or the error text with which the page's call is rejected.
using Answer = Result<std::string>;

namespace command_detail {

template <class T>
constexpr bool is_optional = false;
template <class T>
constexpr bool is_optional<std::optional<T>> = true;
template <class T>
constexpr bool is_list = false;
template <class T>
constexpr bool is_list<std::vector<T>> = true;

/// How the command table names the JSON kind that a parameter of type `T` reads.
template <class T>
std::string kind_of() {
    if constexpr (is_optional<T>)
        return kind_of<typename T::value_type>() + " or null";
    else if constexpr (std::same_as<T, std::string>)
        return "string";
    else if constexpr (std::same_as<T, bool>)
        return "boolean";
    else if constexpr (std::floating_point<T>)
        return "number";
    else if constexpr (std::integral<T>)
        return "integer";
    else if constexpr (std::same_as<T, Bytes> || std::same_as<T, std::vector<std::uint8_t>>)
        return "array of byte values";
    else if constexpr (is_list<T>)
        return kind_of<typename T::value_type>() == "object"
                   ? "array of objects"
                   : "array of " + kind_of<typename T::value_type>() + "s";
    else
        return "object";
}

/// What registration says of a body, to be held against the command table.
struct Shape {
    bool takes_state = false;
    std::vector<CommandArgument> arguments;
};

template <class... Params, std::size_t Count>
Shape shape(bool takes_state, const std::array<std::string_view, Count>& keys) {
    static_assert(Count == sizeof...(Params), "name one key for each argument of the command");
    const std::array kinds{std::string(), kind_of<std::remove_cvref_t<Params>>()...};
    Shape shape{.takes_state = takes_state, .arguments = {}};
    for (std::size_t i = 0; i < Count; ++i)
        shape.arguments.push_back({std::string(keys.at(i)), kinds.at(i + 1)});
    return shape;
}

template <class R, class... Params, class Keys>
Shape shape_of(const std::function<R(Params...)>& /*body*/, const Keys& keys) {
    return shape<Params...>(false, keys);
}

template <class R, class... Params, class Keys>
Shape shape_of(const std::function<R(const Platform&, Params...)>& /*body*/, const Keys& keys) {
    return shape<Params...>(false, keys);
}

template <class R, class... Params, class Keys>
Shape shape_of(const std::function<R(AppState&, Params...)>& /*body*/, const Keys& keys) {
    return shape<Params...>(true, keys);
}

template <class T>
Answer to_answer(const T& value) {
    return to_json_text(value);
}

template <class T>
Answer to_answer(const Result<T>& result) {
    if (!result) return fail(result.error());
    if constexpr (std::is_void_v<T>)
        return "null";
    else
        return to_json_text(*result);
}

template <class... Params, class Body, std::size_t Count>
Answer run(const Body& body, Call& call, const std::array<std::string_view, Count>& keys) {
    static_assert(Count == sizeof...(Params), "name one key for each argument of the command");
    std::tuple<std::remove_cvref_t<Params>...> arguments;
    Result<> decoded;
    [[maybe_unused]] auto key = keys.begin();
    std::apply([&](auto&... argument) { (void)((decoded = call.read(*key++, argument)) && ...); }, arguments);
    TRY(decoded);

    if constexpr (std::is_void_v<std::invoke_result_t<Body, Params...>>) {
        std::apply(body, std::move(arguments));
        return "null";
    } else {
        return to_answer(std::apply(body, std::move(arguments)));
    }
}

template <class R, class... Params, class Keys>
Answer invoke(const std::function<R(Params...)>& body, Call& call, const Keys& keys) {
    return run<Params...>(body, call, keys);
}

template <class R, class... Params, class Keys>
Answer invoke(const std::function<R(const Platform&, Params...)>& body, Call& call, const Keys& keys) {
    return run<Params...>(
        [&](Params... params) { return body(call.platform(), std::forward<Params>(params)...); }, call, keys);
}

template <class R, class... Params, class Keys>
Answer invoke(const std::function<R(AppState&, Params...)>& body, Call& call, const Keys& keys) {
    TRY_ASSIGN(AppState* const state, call.state());
    return run<Params...>([&](Params... params) { return body(*state, std::forward<Params>(params)...); },
                          call, keys);
}

}  // namespace command_detail

/// Routes the pages' calls to the commands.
///
/// A command's body is a function of an optional leading `AppState&` (for a command that fails until the
/// state is there) or `const Platform&` (for one that needs only the outside world), and one parameter for
/// each key named at registration. It returns nothing, a value, or a `Result` of either. Each command must be
/// registered as the command table describes it: with its thread, its state and its argument keys and kinds.
class Dispatcher {
public:
    using Respond = std::move_only_function<void(Answer)>;

    /// Stop `tasks` before destroying the dispatcher.
    Dispatcher(Tasks& tasks, Platform platform, std::vector<CommandEntry> table = command_table());

    /// Runs on the command thread, in order of arrival. For bodies that end promptly.
    template <class Body, class... Keys>
    void sync(std::string name, Body body, Keys... keys) {
        add(std::move(name), Runs::in_order, std::function(std::move(body)), keys...);
    }

    /// Runs on a thread of its own. For bodies that wait on the network, a dialog, a child or a timer.
    template <class Body, class... Keys>
    void task(std::string name, Body body, Keys... keys) {
        add(std::move(name), Runs::as_task, std::function(std::move(body)), keys...);
    }

    /// Until this is called, every command that takes the state fails.
    void manage(AppState& state) { state_ = &state; }

    /// The names of the commands registered so far, in order of name.
    [[nodiscard]] std::vector<std::string> served() const;

    /// Returns at once. `payload` is the JSON object of the arguments. `respond` is called once, on any
    /// thread, unless the program ends first. All commands must have been added by now.
    void dispatch_command(std::string_view name, std::string payload, Respond respond);

private:
    struct Command {
        Runs runs;
        std::function<Answer(Call&)> body;
    };

    template <class Function, class... Keys>
    void add(std::string name, Runs runs, Function body, Keys... keys) {
        const std::array<std::string_view, sizeof...(Keys)> names{keys...};
        check(name, runs, command_detail::shape_of(body, names));
        add(std::move(name), {runs, [body = std::move(body), names](Call& call) {
                                  return command_detail::invoke(body, call, names);
                              }});
    }

    /// Throws when the registration contradicts the command table.
    void check(const std::string& name, Runs runs, const command_detail::Shape& shape) const;
    void add(std::string name, Command command);
    Answer answer(const std::string& name, const Command& command, std::string_view payload);

    Tasks& tasks_;
    Platform platform_;
    std::vector<CommandEntry> table_;
    SerialQueue command_thread_;
    std::map<std::string, Command, std::less<>> commands_;
    std::atomic<AppState*> state_ = nullptr;
};

}  // namespace bw
