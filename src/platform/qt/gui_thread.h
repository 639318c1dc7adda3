#pragma once

#include "base/result.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace bw {

/// Runs `work` on the thread of `context` (the GUI thread) and waits for its result; from that thread
/// itself it runs at once. Fails once `ended` is set, since no event loop will run the work then.
template <class T>
Result<T> run_on_thread_of(QObject& context, const std::atomic<bool>& ended,
                           std::function<Result<T>()> work) {
    if (QThread::currentThread() == context.thread()) return work();
    auto done = std::make_shared<std::promise<Result<T>>>();
    auto answer = done->get_future();
    // Qt's event queue hands the work over through locks of its own that the race checker cannot see.
    // Taking this lock on both sides as well shows it that the work was whole before it ran.
    static std::mutex handed_over;
    {
        const std::lock_guard posting(handed_over);
        QMetaObject::invokeMethod(
            &context,
            [work = std::move(work), done] {
                {
                    const std::lock_guard taking(handed_over);
                }
                done->set_value(work());
            },
            Qt::QueuedConnection);
    }
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (ended) return fail("the program is ending");
    return answer.get();
}

}  // namespace bw
