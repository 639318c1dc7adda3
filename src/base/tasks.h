#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace bw {

using Job = std::move_only_function<void()>;

namespace this_task {

/// Signalled when the calling task should end. Never signalled on a thread that is no task.
std::stop_token stop_token();
bool stop_requested();

/// Answers false when a stop request cut the wait short.
bool sleep(std::chrono::milliseconds duration);

}  // namespace this_task

/// Runs `job`. An exception that escapes it becomes a log line under `name`.
void run_logged(const std::string& name, Job job);

/// Owns every background thread, so that exit can stop them all and wait for them.
class Tasks {
public:
    Tasks();
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;
    /// Stops all tasks and waits for them.
    ~Tasks();

    /// Runs `job` on a thread of its own; after `stop` it is dropped. The answer stops this task alone.
    std::stop_source spawn(std::string name, Job job);

    /// Like `spawn`, once `delay` has passed without a stop request.
    std::stop_source after(std::chrono::milliseconds delay, std::string name, Job job);

    /// Asks every task to end and accepts no more. Answers whether all ended within `patience`.
    bool stop(std::chrono::milliseconds patience);

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// One task that runs jobs one at a time, in order of arrival, until it is destroyed or `tasks` stops.
class SerialQueue {
public:
    SerialQueue(Tasks& tasks, const std::string& name);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    ~SerialQueue();

    void post(Job job);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::stop_source worker_;
};

}  // namespace bw
