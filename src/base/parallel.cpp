#include "base/parallel.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace bkn {

namespace {

// One call of parallelForBands: its bands go to whoever takes the next number.
// Shared with the helpers that joined it, so that the call may return once every
// band is done while a helper that joined late has yet to see there is none left.
struct Job {
    const std::function<void(int32_t, int32_t)>* fn = nullptr;
    int32_t              begin = 0, end = 0, band = 1;
    int64_t              bands = 0;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};            // bands finished
    int                  helpersWanted = 0;  // threads besides the caller
    int                  helpersJoined = 0;  // under the pool's lock
};

void runBands(Job& job) {
    for (int64_t b = job.next++; b < job.bands; b = job.next++) {
        const int32_t first = int32_t(job.begin + b * job.band);
        (*job.fn)(first, int32_t(std::min<int64_t>(int64_t(first) + job.band, job.end)));
        if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.bands) job.done.notify_all();
    }
}

// Worker threads made once and kept for the whole run. A call posts its job,
// runs bands itself and waits only for bands that are under way, never for a
// helper as such: a helper that joined but lost its core before taking a band
// holds nothing up. A call from a worker (a loop inside a band) works the same
// way, so loops may nest. Workers block on a condition variable while there is
// nothing to do.
//
// Every helper a job asks for is promised to it from the idle workers, and the
// pool grows when too few are idle: the threads of one call really run side by
// side, so that a band may wait for another band's progress.
class WorkerPool {
public:
    void run(const std::shared_ptr<Job>& job) {
        if (job->helpersWanted > 0) {
            {
                std::lock_guard lock(mutex_);
                while (unpromised_ < job->helpersWanted) {
                    std::thread([this] { workLoop(); }).detach();
                    ++unpromised_;
                }
                unpromised_ -= job->helpersWanted;
                jobs_.push_back(job);
            }
            work_.notify_all();
        }
        runBands(*job);
        if (job->helpersWanted > 0) {
            {
                std::lock_guard lock(mutex_);
                const auto queued = std::find(jobs_.begin(), jobs_.end(), job);
                if (queued != jobs_.end()) {
                    // Helpers that never came are free for other jobs.
                    jobs_.erase(queued);
                    unpromised_ += job->helpersWanted - job->helpersJoined;
                }
            }
            for (int64_t d = job->done.load(std::memory_order_acquire); d < job->bands;
                 d = job->done.load(std::memory_order_acquire))
                job->done.wait(d, std::memory_order_acquire);
        }
    }

    const pid_t owner = ::getpid();

private:
    void workLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            const std::shared_ptr<Job> job = jobs_.front();
            if (++job->helpersJoined >= job->helpersWanted) jobs_.pop_front();
            lock.unlock();
            runBands(*job);
            lock.lock();
            ++unpromised_;
        }
    }

    std::mutex                       mutex_;
    std::condition_variable          work_;
    std::deque<std::shared_ptr<Job>> jobs_;           // jobs still waiting for helpers, oldest first
    int                              unpromised_ = 0;  // idle workers no queued job counts on
};

// The pool is never destroyed: at exit its threads sit blocked. A forked child
// has none of its parent's threads (and maybe a held lock), so it makes its own.
WorkerPool& workerPool() {
    static std::atomic<WorkerPool*> pool{nullptr};
    WorkerPool* current = pool.load(std::memory_order_acquire);
    if (current == nullptr || current->owner != ::getpid()) {
        static std::mutex making;
        std::lock_guard   lock(making);
        current = pool.load(std::memory_order_acquire);
        if (current == nullptr || current->owner != ::getpid()) {
            current = new WorkerPool;
            pool.store(current, std::memory_order_release);
        }
    }
    return *current;
}

}  // namespace

int hardwareThreads() {
    // The cores this process may run on, which a taskset or a container may cut
    // below the machine's count.
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void parallelForBands(int32_t begin, int32_t end, int32_t band, int threads,
                      const std::function<void(int32_t, int32_t)>& fn) {
    if (end <= begin) return;
    const std::shared_ptr<Job> job = std::make_shared<Job>();
    job->fn = &fn;
    job->begin = begin;
    job->end = end;
    job->band = std::max<int32_t>(1, band);
    job->bands = (int64_t(end) - begin + job->band - 1) / job->band;
    // More threads than cores only take turns on them: the bands are the same either way.
    const int64_t cores = hardwareThreads();
    const int64_t wanted = threads > 0 ? std::min<int64_t>(threads, cores) : cores;
    job->helpersWanted = int(std::clamp<int64_t>(wanted, 1, job->bands)) - 1;
    workerPool().run(job);
}

}  // namespace bkn
