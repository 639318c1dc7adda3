#include "base/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace bw {
namespace {

using Members = std::vector<std::pair<std::string, Json>>;

/// The library's own insertion searches the keys and copies the values on growth; this does neither.
Json make_object(Members members) {
    Json object = Json::object();
    auto& entries = object.get_ref<Json::object_t&>();
    entries.reserve(members.size());
    for (auto& [key, value] : members) entries.emplace_back(std::move(key), std::move(value));
    return object;
}

Members without_duplicates(Members members) {
    Members unique;
    std::unordered_map<std::string, std::size_t> places;
    for (auto& member : members) {
        const auto [place, is_new] = places.try_emplace(member.first, unique.size());
        if (is_new)
            unique.push_back(std::move(member));
        else
            unique[place->second].second = std::move(member.second);
    }
    return unique;
}

/// The library's message without its code, and without the quoted input, which may hold a secret.
std::string plain_message(std::string_view message) {
    if (const auto code_end = message.find("] "); code_end != std::string_view::npos)
        message.remove_prefix(code_end + 2);
    return std::string(message.substr(0, message.find("; last read: ")));
}

class ValueBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit ValueBuilder(DuplicateKeys duplicates) : duplicates_(duplicates) {}

    Result<Json> take() { return std::move(result_); }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t& /*text*/) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_array(std::size_t /*size*/) override { return open(); }
    bool start_object(std::size_t /*size*/) override { return open(); }

    bool key(string_t& name) override {
        open_.back().members.emplace_back(std::move(name), nullptr);
        return true;
    }

    bool end_array() override { return add(close().elements); }

    bool end_object() override {
        auto members = close().members;
        if (duplicates_ == DuplicateKeys::last_wins) members = without_duplicates(std::move(members));
        return add(make_object(std::move(members)));
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Json::exception& error) override {
        result_ = fail(plain_message(error.what()));
        return false;
    }

private:
    struct Container {
        Json::array_t elements;
        Members members;
    };

    bool open() {
        if (open_.size() == max_json_depth) {
            result_ = fail("recursion limit exceeded");
            return false;
        }
        open_.emplace_back();
        return true;
    }

    Container close() {
        Container closed = std::move(open_.back());
        open_.pop_back();
        return closed;
    }

    bool add(Json value) {
        if (open_.empty())
            *result_ = std::move(value);
        else if (open_.back().members.empty())
            open_.back().elements.push_back(std::move(value));
        else
            open_.back().members.back().second = std::move(value);
        return true;
    }

    DuplicateKeys duplicates_;
    std::vector<Container> open_;
    Result<Json> result_;
};

}  // namespace

Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates) {
    // The library would take a NUL for the end of the text.
    if (text.contains('\0')) return fail("unexpected NUL character");
    ValueBuilder builder(duplicates);
    Json::sax_parse(text, &builder);
    return builder.take();
}

std::string dump_json(const Json& value, JsonStyle style) {
    return value.dump(style == JsonStyle::pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

Json with_sorted_keys(const Json& value) {
    if (value.is_array()) {
        Json::array_t elements;
        for (const auto& element : value) elements.push_back(with_sorted_keys(element));
        return elements;
    }
    if (!value.is_object()) return value;
    Members members;
    for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
        members.emplace_back(key, with_sorted_keys(member));
    std::ranges::sort(members, {}, &Members::value_type::first);
    return make_object(std::move(members));
}

const Json* find_member(const Json& value, std::string_view key) {
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

std::optional<std::string> string_member(const Json& value, std::string_view key) {
    const Json* const member = find_member(value, key);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

JsonBox::JsonBox() : value_(std::make_unique<Json>()) {}
JsonBox::JsonBox(JsonBox&& other) noexcept = default;
JsonBox& JsonBox::operator=(JsonBox&& other) noexcept = default;
JsonBox::~JsonBox() = default;

Result<JsonBox> JsonBox::parse(std::string_view text, DuplicateKeys duplicates) {
    JsonBox box;
    TRY_ASSIGN(*box, parse_json(text, duplicates));
    return box;
}

}  // namespace bw
