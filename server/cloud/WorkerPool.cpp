/*
 * Runs posted jobs on a fixed set of threads that share one queue under one lock; on destruction
 * the workers empty the queue before they leave Loop and are joined.
 */
#include "server/cloud/WorkerPool.h"

#include <algorithm>

namespace cloud {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job runs unlocked, so other workers can take jobs meanwhile and a job may itself
        // call Post.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace cloud
