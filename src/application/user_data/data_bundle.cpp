/*
 * Maps the bundle and the import's answer to JSON, and turns a bundle into text and back. Both
 * field lists pair a JSON name with a member, and the codec works from these pairs alone, in
 * writing as in reading. The names are part of the saved file's format, so a changed string no
 * longer matches bundles written earlier.
 */
#include "application/user_data/data_bundle.h"

#include "application/user_data/user_data.h"
#include "base/json_codec.h"

namespace bw {

Fields<DataBundle> json_fields(Tag<DataBundle>) {
    using B = DataBundle;
    return {"DataBundle",
            field("export_version", &B::export_version),
            field("exported_at", &B::exported_at),
            field("app_version", &B::app_version),
            field("actions", &B::actions),
            field("user_prompts", &B::user_prompts),
            field("connections", &B::connections),
            field("quick_prompts", &B::quick_prompts),
            field("settings", &B::settings)};
}

Fields<DataBundleImportResult> json_fields(Tag<DataBundleImportResult>) {
    using R = DataBundleImportResult;
    return {"DataBundleImportResult",
            field("actions_imported", &R::actions_imported),
            field("user_prompts_imported", &R::user_prompts_imported),
            field("backup_path", &R::backup_path),
            field("connection_ids_cleared", &R::connection_ids_cleared),
            field("chains_cleared", &R::chains_cleared),
            field("repeated_ids_dropped", &R::repeated_ids_dropped),
            field("bindings_cleared", &R::bindings_cleared)};
}

std::string write_data_bundle(const DataBundle& bundle) {
    return to_json_text(bundle, JsonStyle::pretty);
}

Result<DataBundle> read_data_bundle(std::string_view text) {
    // Judges only whether the text decodes into the record; the export version and the catalogs'
    // contents are left to the caller.
    return from_json_text<DataBundle>(text);
}

}  // namespace bw
