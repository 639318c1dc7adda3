#include "base/record.h"

#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

enum class Size { small, large };

constexpr auto enum_names(Tag<Size>) {
    return std::array{"small", "large"};
}

struct Parcel {
    std::string name;
    std::uint32_t count = 3;
    std::int32_t offset = 0;
    Size size = Size::small;
    std::optional<std::string> note = "fragile";
    std::vector<Parcel> inside;
};

Fields<Parcel> json_fields(Tag<Parcel>) {
    return {"Parcel",
            field("name", &Parcel::name).required().alias("title"),
            field("count", &Parcel::count).when_missing(1),
            field("offset", &Parcel::offset).omit_empty(),
            field("size", &Parcel::size),
            field("note", &Parcel::note),
            field("inside", &Parcel::inside).omit_empty()};
}

std::string read_and_write(std::string_view text) {
    const auto parcel = from_json_text<Parcel>(text);
    return parcel ? to_json_text(*parcel) : parcel.error();
}

TEST(Record, IsWrittenInDeclaredOrderWithMissingKeysFilled) {
    for (const auto& [text, written] : {
             std::pair{R"({"other":[1],"title":"a"})",
                       R"({"name":"a","count":1,"size":"small","note":"fragile"})"},
             {R"({"note":null,"size":{"large":null},"offset":-2147483648,"name":"a","count":4294967295})",
              R"({"name":"a","count":4294967295,"offset":-2147483648,"size":"large","note":null})"},
             {R"(["a",7])", R"({"name":"a","count":7,"size":"small","note":"fragile"})"},
         })
        EXPECT_EQ(read_and_write(text), written);
}

TEST(Record, AValueThatDoesNotFitFailsTheWholeAndSaysWhere) {
    for (const auto& [text, error] : {
             std::pair{"{}", "missing field `name`"},
             {R"("sk-secret")", "invalid type: string, expected struct Parcel"},
             {R"({"name":"a","title":"b"})", "duplicate field `name`"},
             {R"({"name":"a","name":"b"})", "duplicate field `name`"},
             {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u32 at count"},
             {R"({"name":"a","count":4294967296})",
              "invalid value: integer `4294967296`, expected u32 at count"},
             {R"({"name":"a","count":2.0})", "invalid type: floating point `2.0`, expected u32 at count"},
             {R"({"name":"a","offset":2147483648})",
              "invalid value: integer `2147483648`, expected i32 at offset"},
             {R"(["a",1,0,"Large"])", "unknown variant `Large`, expected `small` or `large` at size"},
             {R"(["a",1,0,"large",null,[],0])", "invalid length 7, expected fewer elements in array"},
             {R"({"name":"a","inside":[{"name":null}]})",
              "invalid type: null, expected a string at inside.0.name"},
         })
        EXPECT_EQ(read_and_write(text), error);
}

TEST(Json, BytesAreReadFromBase64OrAList) {
    EXPECT_EQ(from_json_text<Bytes>(R"("aP8=")")->data, "h\xFF");
    EXPECT_EQ(from_json_text<Bytes>("[104,255]")->data, "h\xFF");
    EXPECT_FALSE(from_json_text<Bytes>("[256]"));
    EXPECT_FALSE(from_json_text<Bytes>(R"("a=8=")"));
}

TEST(Json, HostileTextIsRefusedWithoutBeingQuoted) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_OK(parse_json(nested(max_json_depth)));
    for (const auto& text : {nested(200'000), std::string("{} x"), std::string(" "), std::string("{}\0x", 4)})
        EXPECT_FALSE(parse_json(text));
    EXPECT_FALSE(error_of(parse_json(R"({"key":"hunter2)")).contains("hunter2"));
}

TEST(Json, KeysKeepTheirOrderUnlessSorted) {
    const auto value = parse_json(R"({"b":1,"a":[{"z":[],"y":{}}],"b":2})").value();
    EXPECT_EQ(dump_json(value), R"({"b":2,"a":[{"z":[],"y":{}}]})");
    EXPECT_EQ(dump_json(with_sorted_keys(value)), R"({"a":[{"y":{},"z":[]}],"b":2})");
}

}  // namespace
}  // namespace bw
