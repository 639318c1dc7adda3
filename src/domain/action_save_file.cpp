#include "domain/action_save_file.h"

namespace bw {

Fields<SaveFileConfig> json_fields(Tag<SaveFileConfig>) {
    return {"SaveFileConfig",
            field("save_mode", &SaveFileConfig::save_mode).required(),
            field("folder_path", &SaveFileConfig::folder_path).omit_empty(),
            field("filename_template", &SaveFileConfig::filename_template),
            field("filename_text_max_chars", &SaveFileConfig::filename_text_max_chars),
            field("filename_custom_text", &SaveFileConfig::filename_custom_text).omit_empty()};
}

}  // namespace bw
