/*
 * Checks a configuration before it is run and gathers what it finds as a list of errors and
 * warnings instead of stopping at the first. Plain field checks come first, then the reference
 * that names the overall result, then the steps in order. The central rule is that a template may
 * use only names that hold a value by the time its step runs, so the step's position decides which
 * names resolve. The issues share one list, whose order is the order of the checks.
 */
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace bw {
namespace {

// Compares the bare variable name, without the "steps.N." in front of it.
bool extracts(const CustomApiStep& step, std::string_view name) {
    return std::ranges::any_of(step.extract, [&](const auto& each) { return each.variable_name == name; });
}

// Keeps a reference to the configuration, which must outlive the checker.
struct Checker {
    const CustomApiConfig& config;
    std::vector<CustomApiValidationIssue> issues;

    void add(std::string_view level, std::string message, std::string path) {
        issues.push_back({std::string(level), std::move(message), std::move(path)});
    }
    // The path counts steps from 0, as an index into the list, while the messages count from 1, as
    // steps.N names do.
    void step_issue(std::size_t i, bool warning, std::string message) {
        add(warning ? "warning" : "error", std::move(message), fmt::format("steps[{}]", i));
    }

    /// A name that holds a value when step i runs. `own_extractions` also counts step i's own values, which
    /// exist once its request has run, as in a loop's break test.
    [[nodiscard]] bool known(std::string_view name, std::size_t i, bool own_extractions) const {
        // Built-in and configured names are compared whole, before any splitting, so a configured
        // name that contains dots still resolves.
        if (std::ranges::find(builtin_variable_names, name) != builtin_variable_names.end()) return true;
        if (std::ranges::any_of(config.variables, [&](const auto& v) { return v.name == name; })) return true;
        const auto parts = split(name, '.');
        if (parts.size() != 3 || parts[0] != "steps") return false;
        const auto n = read_decimal(parts[1]);
        // Step numbers start at 1 and i at 0, so i is also the number of the step before. For the
        // second step, i is 1: steps.1.x can resolve and steps.2.x cannot, unless own extractions
        // count and raise the limit to 2.
        const auto last = own_extractions ? i + 1 : i;
        if (!n || *n == 0 || *n > last || *n > config.steps.size()) return false;
        // An earlier step that failed under "continue" leaves its error.
        if (parts[2] == "__error" && *n <= i) return true;
        return extracts(config.steps[*n - 1], parts[2]);
    }

    void references(std::string_view text, std::size_t i, std::string_view where,
                    bool own_extractions = false) {
        // An unknown placeholder is an error, but an unknown condition only a warning: rendering
        // takes a missing condition as false and simply drops its block.
        const auto [placeholders, conditions] = template_references(text);
        for (const auto& name : placeholders)
            if (!known(name, i, own_extractions))
                step_issue(
                    i, false,
                    fmt::format("Step {}: unresolved variable '{{{{{}}}}}' in {}", i + 1, name, where));
        for (const auto& name : conditions)
            if (!known(name, i, own_extractions))
                step_issue(
                    i, true,
                    fmt::format("Step {}: unresolved condition variable '{}' in {}", i + 1, name, where));
    }

    void fields() {
        for (std::size_t i = 0; i < config.variables.size(); ++i) {
            const auto& name = config.variables[i].name;
            const auto path = fmt::format("variables[{}].name", i);
            // Looks only at the entries before this one, so the first use of a name is not
            // reported and each later one is, once. For a, b, a the issue lands on variables[2].
            if (std::any_of(config.variables.begin(),
                            config.variables.begin() + static_cast<std::ptrdiff_t>(i),
                            [&](const auto& v) { return v.name == name; }))
                add("error", fmt::format("Duplicate variable name: '{}'", name), path);
            if (is_blank(name)) add("error", "Variable name cannot be empty", path);
        }
        for (std::size_t i = 0; i < config.steps.size(); ++i) {
            const auto& step = config.steps[i];
            if (is_blank(step.name))
                add("warning", fmt::format("Step {} has no name", i + 1), fmt::format("steps[{}].name", i));
            if (is_blank(step.url))
                add("error", fmt::format("Step {} has no URL", i + 1), fmt::format("steps[{}].url", i));
            for (std::size_t k = 0; k < step.extract.size(); ++k) {
                if (is_blank(step.extract[k].variable_name))
                    add("error", "Extraction variable name cannot be empty",
                        fmt::format("steps[{}].extract[{}].variable_name", i, k));
                if (is_blank(step.extract[k].path))
                    add("error", "Extraction path cannot be empty",
                        fmt::format("steps[{}].extract[{}].path", i, k));
            }
        }
        if (is_blank(config.result_from)) add("error", "result_from cannot be empty", "result_from");
    }

    // Each test returns on failure because the next one relies on it: the number must be read
    // before it is compared, and lie within 1 to the step count before it serves as an index. With
    // two steps, steps.3.url stops at the range test.
    void result_from() {
        const auto& from = config.result_from;
        const auto parts = split(from, '.');
        if (parts.size() != 3 || parts[0] != "steps")
            return add("error",
                       fmt::format("Invalid result_from '{}': expected format 'steps.N.variable_name'", from),
                       "config");
        const auto n = read_decimal(parts[1]);
        if (!n) return add("error", fmt::format("Invalid step number in result_from '{}'", from), "config");
        if (*n == 0 || *n > config.steps.size())
            return add("error",
                       fmt::format("result_from references step {} but only {} step(s) exist", *n,
                                   config.steps.size()),
                       "config");
        // Only a declared extraction will do here; the "__error" name that `known` accepts for
        // earlier steps gets no such exception.
        if (!extracts(config.steps[*n - 1], parts[2]))
            step_issue(*n - 1, false,
                       fmt::format("result_from references variable '{}' but step {} does not extract it",
                                   parts[2], *n));
    }

    // Values that exist only after the step's request are refused in all its templates except the
    // loop's break test.
    void step(std::size_t i, const CustomApiStep& step) {
        const auto n = i + 1;
        references(step.url, i, "url");
        // A URL that opens with a placeholder passes, since its scheme may come from the value.
        if (step.url.size() < 2 || !(step.url.starts_with("{{") || step.url.starts_with("http://") ||
                                     step.url.starts_with("https://")))
            step_issue(i, true, fmt::format("Step {}: URL does not start with http:// or https://", n));
        if (step.body) references(*step.body, i, "body");
        for (std::size_t k = 0; k < step.headers.size(); ++k)
            references(step.headers[k].value, i, fmt::format("header[{}].value", k));
        if (step.auth) references(step.auth->credential, i, "auth.credential");
        if (step.condition && !is_blank(*step.condition)) references(*step.condition, i, "condition");
        if (const auto& loop = step.loop_config) {
            // Zero is an error, while a number above the limit is only a warning, because the loop
            // still runs, with fewer rounds.
            if (loop->max_iterations == 0)
                step_issue(i, false, fmt::format("Step {} loop max_iterations must be > 0", n));
            else if (loop->max_iterations > max_loop_iterations)
                step_issue(
                    i, true,
                    fmt::format(
                        "Step {} loop max_iterations ({}) exceeds limit ({}), will be capped at runtime", n,
                        loop->max_iterations, max_loop_iterations));
            // The break test is the one template read after the request has run, so the step's own
            // extractions count as known.
            if (loop->break_when && !is_blank(*loop->break_when))
                references(*loop->break_when, i, "loop.break_when", true);
        }
        // An optional without a value does not equal 0, so a step that sets no timeout raises no
        // issue.
        if (step.timeout_secs == 0u) step_issue(i, false, fmt::format("Step {} timeout must be > 0", n));
        if (const auto& parts = step.multipart_parts) {
            if (parts->size() > max_multipart_parts)
                step_issue(i, false,
                           fmt::format("Step {} has {} multipart parts (max {})", n, parts->size(),
                                       max_multipart_parts));
            // Parts beyond the maximum are still checked one by one, so their own issues show up
            // in the same run.
            for (std::size_t k = 0; k < parts->size(); ++k) {
                const auto& part = (*parts)[k];
                if (is_blank(part.name))
                    step_issue(i, false, fmt::format("Step {} multipart part {} has empty name", n, k + 1));
                references(part.value, i, fmt::format("multipart_parts[{}].value", k));
                if (part.filename)
                    references(*part.filename, i, fmt::format("multipart_parts[{}].filename", k));
            }
        }
    }
};

}  // namespace

Fields<CustomApiValidationIssue> json_fields(Tag<CustomApiValidationIssue>) {
    using R = CustomApiValidationIssue;
    // Ties each JSON key to its member. The keys are the outward form: changing one alters the
    // JSON, while renaming a member does not.
    return {"CustomApiValidationIssue", field("level", &R::level), field("message", &R::message),
            field("path", &R::path)};
}

// An empty list means nothing was found. Warnings are in the same list as errors, so a caller that
// wants to refuse a configuration has to look at the level.
std::vector<CustomApiValidationIssue> validate_custom_api_config(const CustomApiConfig& config) {
    Checker checker{config, {}};
    checker.fields();
    // Without steps there is nothing for result_from to name, so this one error stands in for the
    // checks that follow. The field issues found above are still returned.
    if (config.steps.empty()) {
        checker.add("error", "Configuration must have at least one step", "config");
        return std::move(checker.issues);
    }
    if (config.steps.size() > max_custom_api_steps)
        checker.add("error",
                    fmt::format("Too many steps: {} (max {})", config.steps.size(), max_custom_api_steps),
                    "config");
    checker.result_from();
    for (std::size_t i = 0; i < config.steps.size(); ++i) checker.step(i, config.steps[i]);
    // The list is a member, not a local variable of its own, so without the move it would be
    // copied.
    return std::move(checker.issues);
}

}  // namespace bw
