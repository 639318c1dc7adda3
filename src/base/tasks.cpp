/*
 * Runs jobs on threads of their own that can be asked to stop, and joins each thread before its
 * record goes away. A task's thread keeps its stop token in a thread-local variable, which
 * `this_task` and the serial queue's wait read, so a job needs no token handed to it. One mutex
 * guards the task list, the finished flags and the stopping flag. A SerialQueue is a single such
 * task that draws jobs from a deque shared with the queue object.
 */
#include "base/tasks.h"

#include "base/log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace bw {
namespace {

thread_local std::stop_token current_stop_token;

struct Task {
    std::stop_source stop;
    std::thread thread;
    // Set under State's mutex once the job is over, so whoever holds the mutex and sees true can
    // join without a long wait.
    bool finished = false;
};

}  // namespace

std::stop_token this_task::stop_token() {
    return current_stop_token;
}

bool this_task::stop_requested() {
    return current_stop_token.stop_requested();
}

bool this_task::sleep(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // Nobody notifies this condition variable and the predicate stays false, so only the timeout
    // or a stop request ends the wait.
    std::condition_variable_any().wait_for(lock, current_stop_token, duration, [] { return false; });
    return !stop_requested();
}

void run_logged(const std::string& name, Job job) {
    try {
        job();
    } catch (const std::exception& error) {
        log::error("[{}] failed: {}", name, error.what());
    }
}

struct Tasks::State {
    std::mutex mutex;
    std::condition_variable task_finished;
    std::list<Task> tasks;
    bool stopping = false;

    // The caller holds the mutex. A std::thread must be joined before it is destroyed, so the join
    // comes before the removal.
    void join_finished() {
        tasks.remove_if([](Task& task) {
            if (task.finished) task.thread.join();
            return task.finished;
        });
    }

    void run(Task& task, const std::string& name, Job job) {
        current_stop_token = task.stop.get_token();
        run_logged(name, std::move(job));
        const std::scoped_lock lock(mutex);
        task.finished = true;
        task_finished.notify_all();
    }
};

Tasks::Tasks() : state_(std::make_unique<State>()) {}

Tasks::~Tasks() {
    // No patience here, because the joins below wait as long as it takes. They run without the
    // mutex, which each task still needs to mark itself finished.
    stop({});
    for (auto& task : state_->tasks) task.thread.join();
}

std::stop_source Tasks::spawn(std::string name, Job job) {
    const std::scoped_lock lock(state_->mutex);
    // The stop source answered here belongs to no task, so a request on it does nothing.
    if (state_->stopping) return {};
    state_->join_finished();

    // Listed only once it runs, so that a refused thread leaves nothing to wait for.
    std::list<Task> started(1);
    Task& task = started.front();
    task.thread = std::thread(&State::run, state_.get(), std::ref(task), std::move(name), std::move(job));
    // Splicing moves the list node and not the Task, so the reference that the thread holds stays
    // valid.
    state_->tasks.splice(state_->tasks.end(), started);
    return task.stop;
}

std::stop_source Tasks::after(std::chrono::milliseconds delay, std::string name, Job job) {
    return spawn(std::move(name), [delay, job = std::move(job)]() mutable {
        if (this_task::sleep(delay)) job();
    });
}

bool Tasks::stop(std::chrono::milliseconds patience) {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;

    // The list no longer changes, and a stop callback may itself call `spawn`.
    lock.unlock();
    for (auto& task : state_->tasks) task.stop.request_stop();
    lock.lock();

    // With no tasks listed this is true at once.
    return state_->task_finished.wait_for(
        lock, patience, [&] { return std::ranges::all_of(state_->tasks, &Task::finished); });
}

// Shared with the worker, which may still be in a job after the queue object is gone, as the
// destructor only requests a stop.
struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable_any job_posted;
    std::deque<Job> jobs;

    /// Waits for the next job; an empty one means stop.
    Job take() {
        std::unique_lock lock(mutex);
        job_posted.wait(lock, this_task::stop_token(), [&] { return !jobs.empty(); });
        // A stop outranks waiting jobs: with three still queued, none of them runs.
        if (this_task::stop_requested()) return {};
        Job job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }
};

SerialQueue::SerialQueue(Tasks& tasks, const std::string& name)
    : state_(std::make_shared<State>()), worker_(tasks.spawn(name, [state = state_, name] {
          while (Job job = state->take()) run_logged(name, std::move(job));
      })) {}

SerialQueue::~SerialQueue() {
    worker_.request_stop();
}

void SerialQueue::post(Job job) {
    const std::scoped_lock lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    state_->job_posted.notify_one();
}

}  // namespace bw
