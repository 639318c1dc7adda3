#include "infrastructure/documents/office_text.h"

#include "base/c_handle.h"
#include "base/text.h"

#include <fmt/format.h>
#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace bw {
namespace {

using namespace std::string_view_literals;

/// The parts of one Office Open XML package, read into memory under a shared budget.
class Package {
public:
    static Result<Package> open(const Path& path) {
        int error = 0;
        zip_t* const archive = zip_open(to_text(path).c_str(), ZIP_RDONLY, &error);
        if (!archive) {
            zip_error_t details;
            zip_error_init_with_code(&details, error);
            auto text = fmt::format("Not a readable Office file: {}", zip_error_strerror(&details));
            zip_error_fini(&details);
            return fail(std::move(text));
        }
        return Package(archive);
    }

    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> names;
        const auto count = zip_get_num_entries(archive_.get(), 0);
        for (zip_int64_t index = 0; index < count; ++index)
            if (const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(index), 0))
                names.emplace_back(name);
        return names;
    }

    /// Nothing when the package has no such part.
    Result<std::optional<std::string>> read(const std::string& name) {
        zip_file_t* const file = zip_fopen(archive_.get(), name.c_str(), 0);
        if (!file) return std::optional<std::string>();
        const CHandle<zip_file_t, zip_fclose> closer(file);
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            const auto count = zip_fread(file, buffer, sizeof buffer);
            if (count < 0) return fail("Broken Office file: {} cannot be unpacked", name);
            if (count == 0) break;
            inflated_ += static_cast<std::uint64_t>(count);
            if (inflated_ > max_inflated_document)
                return fail("Office file unpacks to more than {} MiB", max_inflated_document >> 20);
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return std::optional(std::move(bytes));
    }

    Result<pugi::xml_document> xml(const std::string& name) {
        TRY_ASSIGN(const auto bytes, read(name));
        if (!bytes) return fail("Broken Office file: {} is missing", name);
        return parse(*bytes, name);
    }

    static Result<pugi::xml_document> parse(const std::string& bytes, std::string_view name) {
        pugi::xml_document document;
        // The document type is skipped: declared entities are neither expanded nor fetched.
        const auto parsed =
            document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!parsed) return fail("Broken Office file: {}: {}", name, parsed.description());
        return document;
    }

private:
    explicit Package(zip_t* archive) : archive_(archive) {}

    CHandle<zip_t, zip_discard> archive_;
    std::uint64_t inflated_ = 0;
};

/// Visits every node below `root` in document order without recursion, so that deep nesting is harmless.
template <class Enter, class Leave>
void walk(const pugi::xml_node& root, Enter enter, Leave leave) {
    pugi::xml_node node = root.first_child();
    while (node) {
        enter(node);
        if (const auto child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != root) {
            leave(node);
            if (const auto next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
        }
        if (node == root) break;
    }
}

bool is(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && node.name() == name;
}

std::string finish_text(std::string_view text) {
    return std::string(trim_end(text));
}

Result<std::string> docx_text(Package& package) {
    TRY_ASSIGN(const auto document, package.xml("word/document.xml"));
    std::string text;
    walk(
        document,
        [&](const pugi::xml_node& node) {
            if (node.type() == pugi::node_pcdata && is(node.parent(), "w:t")) text += node.value();
            if (is(node, "w:tab")) text += '\t';
            if (is(node, "w:br") || is(node, "w:cr")) text += '\n';
        },
        [&](const pugi::xml_node& node) {
            if (is(node, "w:p")) text += '\n';
        });
    return finish_text(std::move(text));
}

std::optional<unsigned> slide_number(std::string_view name) {
    constexpr auto prefix = "ppt/slides/slide"sv;
    constexpr auto suffix = ".xml"sv;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    return parse_number<unsigned>(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

Result<std::string> pptx_text(Package& package) {
    std::map<unsigned, std::string> slides;
    for (auto& name : package.names())
        if (const auto number = slide_number(name)) slides.emplace(*number, std::move(name));
    // A presentation without slides is empty; an archive without a presentation is no PowerPoint file.
    TRY(package.xml("ppt/presentation.xml"));

    std::vector<std::string> slide_texts;
    for (const auto& [number, name] : slides) {
        TRY_ASSIGN(const auto document, package.xml(name));
        std::vector<std::string> lines;
        std::string line;
        walk(
            document,
            [&](const pugi::xml_node& node) {
                if (node.type() == pugi::node_pcdata && is(node.parent(), "a:t")) line += node.value();
                if (is(node, "a:br")) line += '\n';
            },
            [&](const pugi::xml_node& node) {
                if (is(node, "a:p") && !is_blank(line)) lines.push_back(std::exchange(line, {}));
                if (is(node, "a:p")) line.clear();
            });
        if (!lines.empty()) slide_texts.push_back(join(lines, "\n"));
    }
    return join(slide_texts, "\n\n");
}

/// The text of an element, from its `t` descendants only; `rPh` holds pronunciation hints.
std::string cell_text(const pugi::xml_node& element) {
    std::string text;
    walk(
        element,
        [&](const pugi::xml_node& node) {
            if (node.type() != pugi::node_pcdata || !is(node.parent(), "t")) return;
            for (auto up = node.parent(); up && up != element; up = up.parent())
                if (is(up, "rPh")) return;
            text += node.value();
        },
        [](const pugi::xml_node&) {});
    return text;
}

/// "C7" gives 2.
std::size_t column_of(std::string_view reference, std::size_t fallback) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char next : reference) {
        if (next < 'A' || next > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(next - 'A' + 1);
        if (++letters > 3) return fallback;
    }
    return letters == 0 ? fallback : column - 1;
}

std::string part_path(std::string_view target) {
    if (target.starts_with('/')) return std::string(target.substr(1));
    return fmt::format("xl/{}", target);
}

Result<std::string> xlsx_text(Package& package) {
    TRY_ASSIGN(const auto workbook, package.xml("xl/workbook.xml"));
    TRY_ASSIGN(const auto relations, package.xml("xl/_rels/workbook.xml.rels"));
    std::map<std::string, std::string, std::less<>> targets;
    for (const auto& relation : relations.child("Relationships").children("Relationship"))
        targets[relation.attribute("Id").value()] = relation.attribute("Target").value();

    std::vector<std::string> shared;
    TRY_ASSIGN(const auto shared_bytes, package.read("xl/sharedStrings.xml"));
    if (shared_bytes) {
        TRY_ASSIGN(const auto strings, Package::parse(*shared_bytes, "xl/sharedStrings.xml"));
        for (const auto& item : strings.child("sst").children("si")) shared.push_back(cell_text(item));
    }

    std::vector<std::string> sheets;
    for (const auto& sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        const auto target = targets.find(std::string_view(sheet.attribute("r:id").value()));
        if (target == targets.end()) continue;
        TRY_ASSIGN(const auto document, package.xml(part_path(target->second)));
        std::string text = sheet.attribute("name").value();
        for (const auto& row : document.child("worksheet").child("sheetData").children("row")) {
            std::vector<std::string> cells;
            for (const auto& cell : row.children("c")) {
                const auto column = column_of(cell.attribute("r").value(), cells.size());
                if (column >= cells.size()) cells.resize(column + 1);
                const std::string_view type = cell.attribute("t").value();
                const std::string value = cell.child("v").text().get();
                if (type == "s") {
                    const auto index = parse_number<std::size_t>(value);
                    cells[column] = index && *index < shared.size() ? shared[*index] : "";
                } else if (type == "inlineStr") {
                    cells[column] = cell_text(cell.child("is"));
                } else {
                    cells[column] = value;
                }
            }
            text += '\n';
            text += join(cells, "\t");
        }
        sheets.push_back(std::move(text));
    }
    return join(sheets, "\n\n");
}

std::string xls_value(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT: return fmt::to_string(value.value.int_value);
        case FREEXL_CELL_DOUBLE: return fmt::to_string(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return value.value.text_value ? value.value.text_value : "";
        default: return "";
    }
}

Result<std::string> xls_text(const Path& path) {
    const void* handle = nullptr;
    if (freexl_open(to_text(path).c_str(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return fail("Not a readable Excel file");
    }
    const CHandle<const void, freexl_close> closer(handle);
    unsigned sheet_count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheet_count) != FREEXL_OK)
        return fail("Broken Excel file: no sheets");

    std::vector<std::string> sheets;
    std::uint64_t size = 0;
    // The library numbers sheets in 16 bits; a count beyond them would make the loop endless.
    if (sheet_count > std::numeric_limits<unsigned short>::max())
        return fail("Broken Excel file: too many sheets");
    for (unsigned number = 0; number < sheet_count; ++number) {
        const auto index = static_cast<unsigned short>(number);
        const char* name = nullptr;
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return fail("Broken Excel file: sheet {} cannot be read", index + 1);
        std::string text = name ? to_valid_utf8(name) : "";
        for (unsigned row = 0; row < rows; ++row) {
            std::vector<std::string> cells;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                    return fail("Broken Excel file: a cell of sheet {} cannot be read", index + 1);
                cells.push_back(to_valid_utf8(xls_value(value)));
            }
            text += '\n';
            text += join(cells, "\t");
            size += text.size();
            if (size > max_inflated_document)
                return fail("Excel file holds more than {} MiB of text", max_inflated_document >> 20);
        }
        sheets.push_back(std::move(text));
    }
    return join(sheets, "\n\n");
}

}  // namespace

Result<std::string> extract_office_text(const Path& path) {
    const auto extension = extension_of(path);
    if (extension == "xls") return xls_text(path);
    if (extension != "docx" && extension != "pptx" && extension != "xlsx" && extension != "xlsm")
        return fail("Unsupported office format: {}", extension);
    TRY_ASSIGN(auto package, Package::open(path));
    if (extension == "docx") return docx_text(package);
    if (extension == "pptx") return pptx_text(package);
    return xlsx_text(package);
}

}  // namespace bw
