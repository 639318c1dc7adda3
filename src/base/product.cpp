/*
 * Turns macros set at build time into views that callers read through functions.
 */
#include "base/product.h"

namespace bw {

std::string_view product_version() {
    return BRINDLEWHARF_VERSION;
}

std::string_view maker_site() {
    return BRINDLEWHARF_SITE;
}

std::string_view update_public_key() {
    return BRINDLEWHARF_UPDATE_PUBLIC_KEY;
}

}  // namespace bw
