// A step's template, filled from the variables of a run.
#include "infrastructure/custom_api_engine/custom_api_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bw::VariableContext context{{"input", "a {{b}} \"c\" ? d"}, {"flag", "true"}, {"empty", ""}};
    for (const auto escape : {bw::TemplateEscape::none, bw::TemplateEscape::json, bw::TemplateEscape::url})
        (void)bw::render_template(text, context, escape);
    return 0;
}
