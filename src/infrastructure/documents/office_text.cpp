/*
 * Turns an Office file into plain text under limits on unpacked bytes, text and cells.
 * `extract_office_text` picks a reader by extension: the zip-based formats go through one
 * `Package`, which unpacks parts on demand and adds their sizes to one running total, while .xls
 * goes to FreeXL. The readers collect their output in a `BoundedText`. That object remembers a
 * passed bound, so the loops may simply stop and leave the error to `check` or `finish`. A
 * spreadsheet's styles and shared strings must be loaded before its rows, whose cells refer to
 * them by index.
 */
#include "infrastructure/documents/office_text.h"

#include "base/c_handle.h"
#include "base/text.h"
#include "infrastructure/documents/bounded_text.h"
#include "infrastructure/documents/spreadsheet_dates.h"

#include <fmt/format.h>
#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <filesystem>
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
    // The returned package owns the archive handle. If the file's size cannot be read it counts as
    // 0, which leaves each part with the smallest limit that `read` grants.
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
        std::error_code error_code;
        const auto size = std::filesystem::file_size(path, error_code);
        return Package(archive, error_code ? 0 : size);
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
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_.get(), name.c_str(), 0, &stat) != 0) return std::optional<std::string>();
        zip_file_t* const file = zip_fopen(archive_.get(), name.c_str(), 0);
        if (!file) return std::optional<std::string>();
        const CHandle<zip_file_t, zip_fclose> closer(file);
        // XML packs to a tenth or so of its size; far more is a file built to swell, whose parsed form
        // would take ten times its unpacked size again.
        const std::uint64_t packed =
            std::min<std::uint64_t>((stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0, file_size_);
        // A part packed into 10 KiB may unpack to 4 MiB, the floor, as 200 times its size is less;
        // one packed into 100 KiB may reach about 19.5 MiB. The packed size is what the archive
        // states, hence the cap at the size of the whole file above.
        const std::uint64_t part_limit = std::max(min_part_limit, packed * max_packing_ratio);
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            const auto count = zip_fread(file, buffer, sizeof buffer);
            if (count < 0) return fail("Broken Office file: {} cannot be unpacked", name);
            if (count == 0) break;
            // The total runs over the whole life of the package, so many modest parts cannot add
            // up past the budget, and a part read twice counts twice. It is tested for each
            // buffer, before the bytes are kept.
            inflated_ += static_cast<std::uint64_t>(count);
            if (inflated_ > max_inflated_document)
                return fail("Office file unpacks to more than {} MiB", max_inflated_document >> 20);
            bytes.append(buffer, static_cast<std::size_t>(count));
            if (bytes.size() > part_limit)
                return fail("Office file is built to swell: {} unpacks to more than {} times its size", name,
                            max_packing_ratio);
        }
        return std::optional(std::move(bytes));
    }

    // For parts that a format cannot do without: a missing one is an error here. Optional parts go
    // through `read` and `parse` instead, where the caller decides what absence means.
    Result<pugi::xml_document> xml(const std::string& name) {
        TRY_ASSIGN(const auto bytes, read(name));
        if (!bytes) return fail("Broken Office file: {} is missing", name);
        return parse(*bytes, name);
    }

    static Result<pugi::xml_document> parse(const std::string& bytes, std::string_view name) {
        // Text nodes of white space alone are kept, because a run may hold just the space between
        // two words; dropping it would join them. The parser works on its own copy, so `bytes`
        // need not outlive the call.
        pugi::xml_document document;
        // The document type is skipped: declared entities are neither expanded nor fetched.
        const auto parsed =
            document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!parsed) return fail("Broken Office file: {}: {}", name, parsed.description());
        return document;
    }

private:
    static constexpr std::uint64_t min_part_limit = 4u << 20;
    static constexpr std::uint64_t max_packing_ratio = 200;

    Package(zip_t* archive, std::uint64_t file_size) : archive_(archive), file_size_(file_size) {}

    CHandle<zip_t, zip_discard> archive_;
    std::uint64_t file_size_ = 0;
    std::uint64_t inflated_ = 0;
};

/// Visits every node below `root` in document order without recursion, so that deep nesting is harmless.
/// Stops where `enter` answers false.
template <class Enter, class Leave>
void walk(const pugi::xml_node& root, Enter enter, Leave leave) {
    // For a root holding a with children b and c, the calls are enter a, enter b, leave b, enter
    // c, leave c, leave a. The root itself gets neither call, and a stop by `enter` skips the
    // outstanding `leave` calls.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (!enter(node)) return;
        if (const auto child = node.first_child()) {
            node = child;
            continue;
        }
        // A node without children is finished, so climb: leave it, then go to its next sibling, or
        // else to its parent, which is finished too. Arriving at the root means that nothing is
        // left.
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

Result<std::string> docx_text(Package& package) {
    TRY_ASSIGN(const auto document, package.xml("word/document.xml"));
    BoundedText text;
    // Only text inside w:t counts, which leaves out field codes and deleted passages, as these sit
    // in elements of their own. A paragraph gets its line break on leaving it, once its runs are
    // in; the break after the last one goes with the trim below.
    walk(
        document,
        [&](const pugi::xml_node& node) {
            if (node.type() == pugi::node_pcdata && is(node.parent(), "w:t")) return text.add(node.value());
            if (is(node, "w:tab")) return text.add("\t");
            if (is(node, "w:br") || is(node, "w:cr")) return text.add("\n");
            return true;
        },
        [&](const pugi::xml_node& node) {
            if (is(node, "w:p")) text.add("\n");
        });
    TRY_ASSIGN(const auto whole, text.finish());
    return std::string(trim_end(whole));
}

std::optional<unsigned> slide_number(std::string_view name) {
    constexpr auto prefix = "ppt/slides/slide"sv;
    constexpr auto suffix = ".xml"sv;
    // A name that passes both tests has at least 20 bytes, as prefix and suffix cannot overlap, so
    // the length below does not wrap. "ppt/slides/slide12.xml" gives 12, and the relation files
    // under "ppt/slides/_rels/" fail the prefix.
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    return parse_number<unsigned>(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

/// Each slide's paragraphs that hold text, a line each, with a blank line between slides.
Result<std::string> pptx_text(Package& package) {
    // The map orders by number, so slide 10 follows slide 9, where the names as text would put it
    // before slide 2.
    std::map<unsigned, std::string> slides;
    for (auto& name : package.names())
        if (const auto number = slide_number(name)) slides.emplace(*number, std::move(name));
    // A presentation without slides is empty; an archive without a presentation is no PowerPoint file.
    TRY(package.xml("ppt/presentation.xml"));

    BoundedText text;
    for (const auto& [number, name] : slides) {
        TRY_ASSIGN(const auto document, package.xml(name));
        std::string line;
        bool slide_has_text = false;
        walk(
            document,
            [&](const pugi::xml_node& node) {
                if (node.type() == pugi::node_pcdata && is(node.parent(), "a:t")) line += node.value();
                if (is(node, "a:br")) line += '\n';
                // The line is not in `text` yet, so its growing size is tested here; otherwise one
                // huge paragraph would be held in full before any bound applied.
                return text.fits(line.size());
            },
            [&](const pugi::xml_node& node) {
                if (!is(node, "a:p")) return;
                if (!is_blank(line)) {
                    // Nothing comes before the first text of all, a line break between paragraphs
                    // of one slide, and a blank line before the first text of a later slide.
                    // Slides without text therefore leave no gap.
                    text.add(text.empty() ? "" : slide_has_text ? "\n" : "\n\n");
                    text.add(line);
                    slide_has_text = true;
                }
                line.clear();
            });
        TRY(text.check());
    }
    return text.finish();
}

/// The text of an element, from its `t` descendants only; `rPh` holds pronunciation hints.
std::string cell_text(const pugi::xml_node& element) {
    std::string text;
    walk(
        element,
        [&](const pugi::xml_node& node) {
            if (node.type() != pugi::node_pcdata || !is(node.parent(), "t")) return true;
            for (auto up = node.parent(); up && up != element; up = up.parent())
                if (is(up, "rPh")) return true;
            text += node.value();
            return true;
        },
        [](const pugi::xml_node&) {});
    return text;
}

/// "C7" gives 2.
std::size_t column_of(std::string_view reference, std::size_t fallback) {
    // Letters are digits in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, less one for a
    // count from zero, so 27. A reference without leading capitals, or with more than three, gives
    // the fallback; the cap also keeps the column at 18277 or below.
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
    // A target with a leading slash counts from the package root, others from the workbook's
    // folder: both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" give
    // "xl/worksheets/sheet1.xml".
    if (target.starts_with('/')) return std::string(target.substr(1));
    return fmt::format("xl/{}", target);
}

/// How each cell style shows a number: as a date, a time, both or neither.
Result<std::vector<DateKind>> style_date_kinds(Package& package) {
    TRY_ASSIGN(const auto bytes, package.read("xl/styles.xml"));
    std::vector<DateKind> kinds;
    if (!bytes) return kinds;
    TRY_ASSIGN(const auto styles, Package::parse(*bytes, "xl/styles.xml"));
    const auto sheet = styles.child("styleSheet");
    std::map<unsigned, std::string> codes;
    for (const auto& format : sheet.child("numFmts").children("numFmt"))
        codes[format.attribute("numFmtId").as_uint()] = format.attribute("formatCode").value();
    // One entry per `xf`, in file order, because a cell's `s` attribute is an index into this
    // list. A format id without a code in the workbook passes an empty one, so that `date_kind`
    // goes by the id: 14 is a date.
    for (const auto& style : sheet.child("cellXfs").children("xf")) {
        const unsigned id = style.attribute("numFmtId").as_uint();
        const auto code = codes.find(id);
        kinds.push_back(date_kind(id, code == codes.end() ? std::string_view() : code->second));
    }
    return kinds;
}

/// A workbook's shared strings, and how it shows dates.
struct WorkbookParts {
    std::vector<std::string> shared;
    std::vector<DateKind> date_kinds;
    bool from_1904 = false;
};

std::string cell_value(const pugi::xml_node& cell, const WorkbookParts& parts) {
    const std::string_view type = cell.attribute("t").value();
    std::string value = cell.child("v").text().get();
    if (type == "s") {
        const auto index = parse_number<std::size_t>(value);
        return index && *index < parts.shared.size() ? parts.shared[*index] : "";
    }
    if (type == "inlineStr") return cell_text(cell.child("is"));
    if (!type.empty() && type != "n") return value;
    // A number shows as a date or a time where its style says so.
    const auto style = cell.attribute("s").as_uint();
    const auto number = parse_number<double>(value);
    if (!number || style >= parts.date_kinds.size()) return value;
    // 45352 with a date style gives "2024-03-01". With a style that shows no date, or a number
    // outside the calendar's range, the stored text stays as it is.
    return day_number_text(*number, parts.date_kinds[style], parts.from_1904).value_or(value);
}

/// A row as tab-separated values. Each cell is counted before it is copied, with the empty ones to its
/// left: a row may repeat one long shared string, or hold one cell at the far right.
std::string row_text(const pugi::xml_node& row, const WorkbookParts& parts, BoundedText& text) {
    std::vector<std::string> cells;
    // Counts one byte per cell besides its value: the tabs, and the line break that the caller
    // adds. Cells "ab", "" and "c" make 3 + 3 = 6, the size of "\nab\t\tc".
    std::size_t bytes = 0;
    for (const auto& cell : row.children("c")) {
        const auto column = column_of(cell.attribute("r").value(), cells.size());
        if (column >= cells.size()) {
            // A first cell "XFD1" has column 16383 and adds 16384 cells at once, so the bounds are
            // tested before the resize. A cell at a column already present adds none and replaces
            // the value there.
            const auto added = column + 1 - cells.size();
            bytes += added;
            if (!text.add_cells(added) || !text.fits(bytes)) return {};
            cells.resize(column + 1);
        }
        auto value = cell_value(cell, parts);
        bytes += value.size();
        if (!text.fits(bytes)) return {};
        cells[column] = std::move(value);
    }
    return join(cells, "\t");
}

Result<std::string> xlsx_text(Package& package) {
    TRY_ASSIGN(const auto workbook, package.xml("xl/workbook.xml"));
    TRY_ASSIGN(const auto relations, package.xml("xl/_rels/workbook.xml.rels"));
    std::map<std::string, std::string, std::less<>> targets;
    for (const auto& relation : relations.child("Relationships").children("Relationship"))
        targets[relation.attribute("Id").value()] = relation.attribute("Target").value();

    WorkbookParts parts;
    const std::string_view date1904 =
        workbook.child("workbook").child("workbookPr").attribute("date1904").value();
    parts.from_1904 = date1904 == "1" || date1904 == "true";
    TRY_ASSIGN(parts.date_kinds, style_date_kinds(package));
    TRY_ASSIGN(const auto shared_bytes, package.read("xl/sharedStrings.xml"));
    if (shared_bytes) {
        TRY_ASSIGN(const auto strings, Package::parse(*shared_bytes, "xl/sharedStrings.xml"));
        for (const auto& item : strings.child("sst").children("si")) parts.shared.push_back(cell_text(item));
    }

    BoundedText text;
    bool first = true;
    for (const auto& sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        const auto target = targets.find(std::string_view(sheet.attribute("r:id").value()));
        if (target == targets.end()) continue;
        TRY_ASSIGN(const auto document, package.xml(part_path(target->second)));
        text.add(std::exchange(first, false) ? "" : "\n\n");
        text.add(sheet.attribute("name").value());
        for (const auto& row : document.child("worksheet").child("sheetData").children("row")) {
            const auto line = row_text(row, parts, text);
            // A row that passed a bound came back empty, and these calls then refuse too, so the
            // loop ends and the check below reports it before the next sheet is unpacked.
            if (!text.add("\n") || !text.add(line)) break;
        }
        TRY(text.check());
    }
    return text.finish();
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

    // The library numbers sheets in 16 bits; a count beyond them would make the loop endless.
    if (sheet_count > std::numeric_limits<unsigned short>::max())
        return fail("Broken Excel file: too many sheets");
    BoundedText text;
    for (unsigned number = 0; number < sheet_count; ++number) {
        const auto index = static_cast<unsigned short>(number);
        const char* name = nullptr;
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return fail("Broken Excel file: sheet {} cannot be read", index + 1);
        text.add(number == 0 ? "" : "\n\n");
        text.add(name ? to_valid_utf8(name) : "");
        // Each row counts at the sheet's full width before a cell is read: with 1000 columns, 2000
        // rows reach the bound exactly and one more ends the loop.
        for (unsigned row = 0; row < rows && text.add_cells(columns); ++row) {
            std::vector<std::string> cells;
            std::size_t bytes = columns;
            for (unsigned short column = 0; column < columns && text.fits(bytes); ++column) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                    return fail("Broken Excel file: a cell of sheet {} cannot be read", index + 1);
                cells.push_back(to_valid_utf8(xls_value(value)));
                bytes += cells.back().size();
            }
            if (!text.add("\n") || !text.add(join(cells, "\t"))) break;
        }
        TRY(text.check());
    }
    return text.finish();
}

}  // namespace

Result<std::string> extract_office_text(const Path& path) {
    const auto extension = extension_of(path);
    // The old .xls format is no zip archive, so it must branch off before the package is opened.
    if (extension == "xls") return xls_text(path);
    if (extension != "docx" && extension != "pptx" && extension != "xlsx" && extension != "xlsm")
        return fail("Unsupported office format: {}", extension);
    TRY_ASSIGN(auto package, Package::open(path));
    if (extension == "docx") return docx_text(package);
    if (extension == "pptx") return pptx_text(package);
    return xlsx_text(package);
}

}  // namespace bw
