/*
 * Checks the JSON forms of a single connection and of the catalog that holds a list of them. Most
 * cases send text through a read followed by a write and compare the final text, so defaults,
 * dropped keys and key order show up in one string. Refused input takes the same path and comes
 * out as an error message. The remaining tests look at ids made during a read, at a catalog being
 * refused as a whole, and at the sorted and indented output forms.
 */
#include "domain/connection.h"

#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

// Success and failure both come back as text, so one comparison serves either. A refusal starts
// with "error: ", which written JSON cannot, as it opens with a brace.
std::string read_and_write(std::string_view text) {
    const auto connection = from_json_text<ConnectionDefinition>(text);
    return connection ? write_connection_json(*connection) : "error: " + connection.error();
}

// The expected text is compared byte for byte, so the order of the written keys counts too. It is
// the record's own order and does not follow the input.
TEST(ConnectionRecord, KeepsWhatItDeclaresAndSettlesTheRest) {
    for (const auto& [text, written] : {
             // The first row drops the unknown `x` and adds an empty display name, an empty
             // `default_for` and the `api_key` method. The second keeps the repeated capability,
             // the empty prompt and the zero limit, but leaves out the null prompt, the empty
             // field list and `has_secret`; "answer" is written as "instruct". In the third, an
             // array, the unrecognised "Instruct" settles on "transcribe". The fourth fills in the
             // custom field's value and secret flag and drops an unknown key inside the nested
             // configuration.
             std::pair{
                 R"({"connection_id":"c","provider_id":"p","capabilities":[],"model_id":"m","x":{"y":1}})",
                 R"({"connection_id":"c","display_name":"","provider_id":"p","capabilities":[],)"
                 R"("model_id":"m","default_for":[],"auth_method":"api_key"})"},
             {R"({"connection_id":"c","provider_id":"p","capabilities":["llm","llm"],"model_id":"m",)"
              R"("audio_mode":"answer","system_prompt":"","system_prompt_chat":null,"custom_fields":[],)"
              R"("max_completion_tokens":0,"has_secret":true})",
              R"({"connection_id":"c","display_name":"","provider_id":"p","capabilities":["llm","llm"],)"
              R"("model_id":"m","default_for":[],"audio_mode":"instruct","auth_method":"api_key",)"
              R"("system_prompt":"","max_completion_tokens":0})"},
             {R"(["c","n","p",["stt"],"m",["stt"],null,null,"Instruct","none"])",
              R"({"connection_id":"c","display_name":"n","provider_id":"p","capabilities":["stt"],)"
              R"("model_id":"m","default_for":["stt"],"audio_mode":"transcribe","auth_method":"none"})"},
             {R"({"connection_id":"c","provider_id":"p","capabilities":[],"model_id":"m",)"
              R"("custom_fields":[{"name":"a","transport":"query"}],)"
              R"("custom_api_config":{"version":1,"variables":[],"steps":[],"result_from":"r","x":0}})",
              R"({"connection_id":"c","display_name":"","provider_id":"p","capabilities":[],"model_id":"m",)"
              R"("default_for":[],"auth_method":"api_key",)"
              R"("custom_fields":[{"name":"a","value":"","transport":"query","is_secret":false}],)"
              R"("custom_api_config":{"version":1,"variables":[],"steps":[],"result_from":"r"}})"},
         })
        EXPECT_EQ(read_and_write(text), written) << text;
}

TEST(ConnectionRecord, RefusesWrongTypesNamesAndMissingKeys) {
    // Three of the four required keys, without braces, so that a row can append members.
    // `capabilities` is left to the rows, and the id is not needed because a read can make one.
    const std::string base = R"("connection_id":"c","provider_id":"p","model_id":"m")";
    for (
        const auto& [text, error] : {
            // With two keys missing, the provider is named first. The limits are those of an
            // unsigned 32-bit number: -1 is below the range and 4294967296 is one above it. The
            // last row repeats `model_id` from the base with another value, which is refused
            // rather than letting one of them win.
            std::pair{std::string(R"({"model_id":"m"})"), "missing field `provider_id`"},
            {"{" + base + "}", "missing field `capabilities`"},
            {"{" + base + R"(,"capabilities":null})", "capabilities"},
            {"{" + base + R"(,"capabilities":["LLM"]})", "`stt`, `llm`, `vision`, `tts`, `sts`"},
            {"{" + base + R"(,"capabilities":[],"auth_method":"API_KEY"})", "API_KEY"},
            {"{" + base + R"(,"capabilities":[],"max_completion_tokens":-1})", "max_completion_tokens"},
            {"{" + base + R"(,"capabilities":[],"keep_alive_minutes":4294967296})", "keep_alive_minutes"},
            {"{" + base + R"(,"capabilities":[],"max_completion_tokens":1.5})", "max_completion_tokens"},
            {"{" + base + R"(,"capabilities":[],"audio_mode":1})", "audio_mode"},
            {"{" + base + R"(,"capabilities":[],"custom_fields":[{"name":"a"}]})",
             "missing field `transport`"},
            {"{" + base +
                 R"(,"capabilities":[],"custom_fields":[{"name":"a","transport":"body","is_secret":"true"}]})",
             "is_secret"},
            {"{" + base + R"(,"capabilities":[],"model_id":"n"})", "duplicate field `model_id`"},
        })
        EXPECT_THAT(read_and_write(text),
                    testing::AllOf(testing::StartsWith("error: "), testing::HasSubstr(error)))
            << text;
    // Names match exactly, including case.
    EXPECT_FALSE(capability_from_name("LLM"));
    EXPECT_EQ(capability_from_name("vision"), Capability::vision);
}

TEST(ConnectionRecord, AMissingIdIsNewAtEveryRead) {
    const auto text = R"({"provider_id":"p","capabilities":[],"model_id":"m"})";
    const auto first = from_json_text<ConnectionDefinition>(text).value().connection_id;
    const auto second = from_json_text<ConnectionDefinition>(text).value().connection_id;
    EXPECT_EQ(first.size(), 36U);
    // In the text form of a UUID, eight digits, a hyphen, four digits and another hyphen come
    // before index 14, which holds the version digit.
    EXPECT_EQ(first[14], '4');
    EXPECT_NE(first, second);
}

TEST(ConnectionCatalog, ReadsWholeOrNotAtAll) {
    EXPECT_EQ(to_json_text(from_json_text<ConnectionCatalog>("{}").value()),
              R"({"catalog_version":1,"connections":[]})");
    // The version is kept as found; a number other than the default 1 is no reason to refuse the
    // catalog.
    EXPECT_EQ(from_json_text<ConnectionCatalog>(R"({"catalog_version":7})").value().catalog_version, 7);
    // 2147483648 is one above the largest signed 32-bit integer.
    EXPECT_FALSE(from_json_text<ConnectionCatalog>(R"({"catalog_version":2147483648})"));
    // The first connection is valid and the second lacks its capabilities. The read fails as a
    // whole instead of returning a catalog with one entry.
    EXPECT_FALSE(from_json_text<ConnectionCatalog>(
        R"({"connections":[{"provider_id":"p","capabilities":[],"model_id":"m"},{"provider_id":"p"}]})"));
}

TEST(ConnectionCatalog, ValueFormSortsKeysAndPrettyFormIndentsByTwo) {
    ConnectionDefinition connection{.connection_id = "c", .provider_id = "p", .model_id = "m"};
    connection.custom_api_config = CustomApiConfig{.result_from = "r"};
    // The value form puts keys in alphabetical order at each level, so `auth_method` leads here,
    // whereas the direct writer begins with `connection_id`. Code that compares stored text must
    // not mix the two.
    EXPECT_EQ(dump_json(connection_to_value(connection)),
              R"({"auth_method":"api_key","capabilities":[],"connection_id":"c",)"
              R"("custom_api_config":{"result_from":"r","steps":[],"variables":[],"version":1},)"
              R"("default_for":[],"display_name":"","model_id":"m","provider_id":"p"})");
    const ConnectionCatalog catalog{.connections = {connection}};
    EXPECT_THAT(to_json_text(catalog, JsonStyle::pretty),
                testing::StartsWith("{\n  \"catalog_version\": 1,\n  \"connections\": [\n    {\n"));
}

}  // namespace
}  // namespace bw
