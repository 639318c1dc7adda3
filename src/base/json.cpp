#include "base/json.h"

#include "base/record.h"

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

/// The shape of what an array or object holds at a place, or nothing where no reader looks.
std::optional<ValueShape> member_shape(const ValueShape& container, std::string_view key) {
    using enum ValueShape::Kind;
    if (container.kind == map) return container.element();
    if (container.kind != record) return ValueShape{};
    const FieldRow* const row = container.record().find(key);
    if (!row) return std::nullopt;
    return row->shape ? row->shape() : ValueShape{};
}

ValueShape element_shape(const ValueShape& container, std::size_t index) {
    using enum ValueShape::Kind;
    if (container.kind == list) return container.element();
    if (container.kind != record) return {};
    // A record's array form: past its last field the reader fails on the length, whatever stands there.
    const FieldRow* const row = container.record().at_position(index);
    return row && row->shape ? row->shape() : ValueShape{};
}

/// Starts a string that stands for a number's text as written. No parsed string can begin with it: the
/// reader refuses bytes that are not UTF-8.
constexpr std::string_view number_text_mark = "\xff";

class ValueBuilder final : public nlohmann::json_sax<Json> {
public:
    ValueBuilder(DuplicateKeys duplicates, const ValueShape& shape, bool number_texts = false)
        : duplicates_(duplicates), number_texts_(number_texts), next_(shape) {}

    Result<Json> take() { return std::move(result_); }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    /// JSON writes an integer one way only, so its value gives its text again, save for -0: the reader
    /// gives a signed integer only where a minus sign stood, and a signed 0 only for it.
    bool number_integer(number_integer_t value) override {
        if (number_texts_ && value == 0) return add(std::string(number_text_mark) + "-0");
        return add(value);
    }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        return number_texts_ ? add(std::string(number_text_mark) + text) : add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_array(std::size_t /*size*/) override { return open(false); }
    bool start_object(std::size_t /*size*/) override { return open(true); }

    bool key(string_t& name) override {
        if (skipped_depth_ > 0) return true;
        auto& container = open_.back();
        const auto shape = member_shape(container.shape, name);
        if (!shape) {
            skipping_ = true;
            return true;
        }
        next_ = *shape;
        container.members.emplace_back(std::move(name), nullptr);
        return true;
    }

    bool end_array() override { return close_skipped() || add(close().elements); }

    bool end_object() override {
        if (close_skipped()) return true;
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
        bool is_object = false;
        ValueShape shape;
        Json::array_t elements;
        Members members;
    };

    /// A value that no reader takes is walked for its form alone: nothing of it is kept.
    bool skip_value() {
        if (!skipping_ && skipped_depth_ == 0) return false;
        skipping_ = false;
        return true;
    }

    bool close_skipped() {
        if (skipped_depth_ == 0) return false;
        --skipped_depth_;
        return true;
    }

    bool open(bool is_object) {
        if (skip_value()) {
            ++skipped_depth_;
            return true;
        }
        if (open_.size() == max_json_depth) {
            result_ = fail("recursion limit exceeded");
            return false;
        }
        open_.push_back({.is_object = is_object, .shape = shape_here(), .elements = {}, .members = {}});
        return true;
    }

    /// The shape of the value that starts now.
    ValueShape shape_here() const {
        if (open_.empty() || open_.back().is_object) return next_;
        return element_shape(open_.back().shape, open_.back().elements.size());
    }

    Container close() {
        Container closed = std::move(open_.back());
        open_.pop_back();
        return closed;
    }

    bool add(Json value) {
        if (skip_value()) return true;
        if (open_.empty())
            *result_ = std::move(value);
        else if (open_.back().is_object)
            open_.back().members.back().second = std::move(value);
        else
            open_.back().elements.push_back(std::move(value));
        return true;
    }

    DuplicateKeys duplicates_;
    bool number_texts_;
    ValueShape next_;  ///< of the value after the last key, or of the root
    bool skipping_ = false;
    std::size_t skipped_depth_ = 0;
    std::vector<Container> open_;
    Result<Json> result_;
};

}  // namespace

Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates) {
    return parse_json(text, duplicates, ValueShape{});
}

Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates, const ValueShape& shape) {
    // The library would take a NUL for the end of the text.
    if (text.contains('\0')) return fail("unexpected NUL character");
    ValueBuilder builder(duplicates, shape);
    Json::sax_parse(text, &builder);
    return builder.take();
}

namespace {

void write_sorted(const Json& value, std::string& out) {
    if (value.is_object()) {
        std::vector<const Json::object_t::value_type*> members;
        for (const auto& member : value.get_ref<const Json::object_t&>()) members.push_back(&member);
        std::ranges::sort(members, {},
                          [](const auto* member) -> const std::string& { return member->first; });
        out += '{';
        for (const auto* member : members) {
            if (out.back() != '{') out += ',';
            out += dump_json(member->first);
            out += ':';
            write_sorted(member->second, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (const auto& element : value) {
            if (out.back() != '[') out += ',';
            write_sorted(element, out);
        }
        out += ']';
    } else if (const auto* text = value.get_ptr<const std::string*>();
               text && text->starts_with(number_text_mark)) {
        out += std::string_view(*text).substr(number_text_mark.size());
    } else {
        out += dump_json(value);
    }
}

}  // namespace

Result<Json> parse_json_keeping_numbers(std::string_view text) {
    if (text.contains('\0')) return fail("unexpected NUL character");
    ValueBuilder builder(DuplicateKeys::last_wins, ValueShape{}, true);
    Json::sax_parse(text, &builder);
    return builder.take();
}

std::string compact_json_with_sorted_keys(const Json& value) {
    std::string out;
    write_sorted(value, out);
    return out;
}

Result<std::string> compact_json_text_with_sorted_keys(std::string_view text) {
    TRY_ASSIGN(const auto value, parse_json_keeping_numbers(text));
    return compact_json_with_sorted_keys(value);
}

const std::string* plain_string(const Json& value) {
    const auto* text = value.get_ptr<const std::string*>();
    return text && !text->starts_with(number_text_mark) ? text : nullptr;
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

Result<JsonBox> JsonBox::parse(std::string_view text, DuplicateKeys duplicates, const ValueShape& shape) {
    JsonBox box;
    TRY_ASSIGN(*box, parse_json(text, duplicates, shape));
    return box;
}

}  // namespace bw
