#include "numerics/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> limitSetting{0};

// True on a worker thread, and on the calling thread while it takes part in a loop: a loop
// started from inside a body runs serially instead of waiting for workers that are all busy.
thread_local bool insideLoop = false;

// The hardware threads, capped by ZW_THREADS when that holds a positive whole number.
int MachineThreads() {
  const unsigned hardware = std::thread::hardware_concurrency();
  int threads = hardware == 0 ? 1 : static_cast<int>(hardware);
  if (const char* text = std::getenv("ZW_THREADS")) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    if (error == std::errc() && rest == end && value > 0 && value < threads) threads = value;
  }
  return threads;
}

struct TJob {
  const std::function<void(int64_t)>* body = nullptr;
  int64_t count = 0;
  std::atomic<int64_t> next{0};
  std::mutex errorMutex;
  std::exception_ptr error;
  int64_t errorIndex = 0;
};

// Takes indices until none is left; an exception is kept, that of the lowest index.
void Execute(TJob& job) {
  const bool outer = insideLoop;
  insideLoop = true;
  for (;;) {
    const int64_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.count) break;
    try {
      (*job.body)(i);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(job.errorMutex);
      if (!job.error || i < job.errorIndex) {
        job.error = std::current_exception();
        job.errorIndex = i;
      }
    }
  }
  insideLoop = outer;
}

// Worker threads started at the first parallel loop and kept until exit; one loop at a time.
class TWorkers {
 public:
  static TWorkers& Instance() {
    static TWorkers workers;
    return workers;
  }

  int Threads() const { return machineThreads; }

  // False when another loop holds the workers (the caller then runs serially).
  bool Run(int64_t count, int threads, const std::function<void(int64_t)>& body) {
    const std::unique_lock<std::mutex> dispatch(dispatchMutex, std::try_to_lock);
    if (!dispatch.owns_lock()) return false;
    StartThreads();
    const auto helpers = static_cast<int>(std::min<int64_t>({threads - 1, Length(), count - 1}));
    if (helpers < 1) return false;
    TJob job;
    job.body = &body;
    job.count = count;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      current = &job;
      vacancies = helpers;
      ++generation;
    }
    for (int k = 0; k < helpers; ++k) wake.notify_one();
    Execute(job);
    // Closed to helpers that wake only now (there is nothing left to take); those that joined
    // are waited for.
    {
      std::unique_lock<std::mutex> lock(mutex);
      current = nullptr;
      done.wait(lock, [this] { return running == 0; });
    }
    if (job.error) std::rethrow_exception(job.error);
    return true;
  }

  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

 private:
  TWorkers() : machineThreads(MachineThreads()) {}

  ~TWorkers() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  int64_t Length() const { return static_cast<int64_t>(threads.size()); }

  // Under the dispatch lock. A thread that cannot be started leaves fewer helpers.
  void StartThreads() {
    if (started) return;
    started = true;
    for (int k = 1; k < machineThreads; ++k) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  // A worker joins each loop at most once, while it is open and has room for another helper.
  void Work() {
    insideLoop = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] {
        return stopping || (current != nullptr && vacancies > 0 && generation != seen);
      });
      if (stopping) return;
      seen = generation;
      --vacancies;
      ++running;
      TJob& job = *current;
      lock.unlock();
      Execute(job);
      lock.lock();
      if (--running == 0) done.notify_one();
    }
  }

  const int machineThreads;
  std::mutex dispatchMutex;
  bool started = false;
  std::vector<std::thread> threads;

  std::mutex mutex;
  std::condition_variable wake, done;
  TJob* current = nullptr;
  uint64_t generation = 0;
  int vacancies = 0;
  int running = 0;
  bool stopping = false;
};

}  // namespace

void SetParallelThreadLimit(int limit) { limitSetting.store(limit < 0 ? 0 : limit); }

int ParallelThreadCount() {
  const int machine = TWorkers::Instance().Threads();
  const int limit = limitSetting.load();
  return limit > 0 && limit < machine ? limit : machine;
}

void ParallelFor(int64_t count, const std::function<void(int64_t)>& body) {
  const int threads = count > 1 && !insideLoop ? ParallelThreadCount() : 1;
  if (threads > 1 && TWorkers::Instance().Run(count, threads, body)) return;
  for (int64_t i = 0; i < count; ++i) body(i);
}
