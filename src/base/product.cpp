#include "base/product.h"

namespace bw {

std::string_view product_version() {
    return BRINDLEWHARF_VERSION;
}

std::string_view maker_site() {
    return BRINDLEWHARF_SITE;
}

}  // namespace bw
