/*
 * Passes log messages to one writer shared by the whole process, with a mutex guarding both its
 * use and its replacement.
 */
#include "base/log.h"

#include <mutex>
#include <utility>

namespace bw::log {
namespace {

struct Output {
    std::mutex mutex;
    Level lowest = Level::info;
    Writer writer;
};

Output& output() {
    // Never destroyed: a task that outlives `main` may still log.
    static auto* const instance = new Output;
    return *instance;
}

}  // namespace

void set_writer(Level lowest, Writer writer) {
    const std::scoped_lock lock(output().mutex);
    output().lowest = lowest;
    output().writer = std::move(writer);
}

void write(Level level, fmt::string_view pattern, fmt::format_args args) {
    const std::scoped_lock lock(output().mutex);
    // Formats only what passes the level test. The lock is still held here, so a writer must not
    // log.
    if (output().writer && level >= output().lowest) output().writer(level, fmt::vformat(pattern, args));
}

}  // namespace bw::log
