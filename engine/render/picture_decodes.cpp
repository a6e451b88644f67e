#include "engine/render/picture_decodes.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/render/png_codec.h"

namespace eng {

namespace {

struct Job {
    std::filesystem::path file;
    int64_t bytes = 0;  // the decoded picture's, from its file's header (0 when that is unreadable)
    int width = 0, height = 0;  // from that header
    bool done = false;
    bool leftToUpload = false;  // too big for the atlas: its upload reads its file in bands
    std::shared_ptr<Picture> picture;
    std::string error;
};

// One pool for the process. Its threads start with the first decode and are joined when the
// process ends.
class Pool {
public:
    ~Pool() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    static int Size() {
        // One core is the main thread's; more than eight decoders gain little and cost memory.
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(cores - 1, 1, 8);
    }

    void Start(const std::string& path, std::filesystem::path file) {
        int width = 0, height = 0;
        const int64_t bytes = ReadPngSize(file, width, height, nullptr) ? int64_t{width} * height * 4 : 0;
        Start(path, std::move(file), width, height, bytes);
    }

    void StartTallestFirst(std::vector<std::pair<std::string, std::filesystem::path>> files) {
        struct Sized {
            size_t index;
            int width = 0, height = 0;
            int64_t bytes = 0;
        };
        std::vector<Sized> sized(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            sized[i].index = i;
            if (ReadPngSize(files[i].second, sized[i].width, sized[i].height, nullptr))
                sized[i].bytes = int64_t{sized[i].width} * sized[i].height * 4;
        }
        std::stable_sort(sized.begin(), sized.end(), [](const Sized& a, const Sized& b) { return a.height > b.height; });
        for (const Sized& s : sized)
            Start(files[s.index].first, std::move(files[s.index].second), s.width, s.height, s.bytes);
    }

    void Start(const std::string& path, std::filesystem::path file, int width, int height, int64_t bytes) {
        {
            std::unique_lock lock(m_mutex);
            if (m_jobs.count(path)) return;
            auto job = std::make_shared<Job>();
            job->file = std::move(file);
            job->bytes = bytes;
            if (bytes > 0) {
                job->width = width;
                job->height = height;
            }
            m_jobs.emplace(path, job);
            if (width > PictureDecodes::kBandedSide || height > PictureDecodes::kBandedSide) {
                job->leftToUpload = true;
                return;
            }
            m_queue.push_back(job);
            ++m_running;
            StartThreads();
            if (m_threads.empty()) {
                // No thread could start: the picture is decoded here and now.
                m_queue.pop_back();
                Decode(lock, job);
                return;
            }
        }
        m_wake.notify_one();
    }

    bool Started(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return m_jobs.count(path) > 0;
    }

    bool StartedSize(const std::string& path, int& width, int& height) {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(path);
        if (it == m_jobs.end() || it->second->bytes == 0) return false;
        width = it->second->width;
        height = it->second->height;
        return true;
    }

    bool Finished(const std::string& path) {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(path);
        return it != m_jobs.end() && (it->second->done || it->second->leftToUpload);
    }

    bool TakeLeftToUpload(const std::string& path) {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(path);
        if (it == m_jobs.end() || !it->second->leftToUpload) return false;
        m_jobs.erase(it);
        return true;
    }

    void Drop(const std::string& path) {
        std::unique_lock lock(m_mutex);
        auto it = m_jobs.find(path);
        if (it == m_jobs.end()) return;
        std::shared_ptr<Job> job = it->second;
        m_jobs.erase(it);
        if (job->leftToUpload) return;
        auto queued = std::find(m_queue.begin(), m_queue.end(), job);
        if (queued != m_queue.end()) {
            m_queue.erase(queued);
            --m_running;
            return;
        }
        m_done.wait(lock, [&] { return job->done; });
        m_held -= job->bytes;
        lock.unlock();
        m_wake.notify_all();
    }

    std::shared_ptr<Picture> Take(const std::string& path, std::string& error) {
        std::unique_lock lock(m_mutex);
        auto it = m_jobs.find(path);
        if (it == m_jobs.end()) {
            error = "no decode of it was started";
            return nullptr;
        }
        std::shared_ptr<Job> job = it->second;
        auto queued = std::find(m_queue.begin(), m_queue.end(), job);
        if (job->leftToUpload) {
            // Read before its upload: decoded whole, here.
            job->leftToUpload = false;
            ++m_running;
            Decode(lock, job);
        } else if (queued != m_queue.end()) {
            // Asked for before its turn (the budget is held by pictures that are taken later):
            // decoded here, so the caller never waits on a decode that waits for it.
            m_queue.erase(queued);
            Decode(lock, job);
        }
        m_done.wait(lock, [&] { return job->done; });
        m_jobs.erase(path);
        m_held -= job->bytes;
        error = job->error;
        lock.unlock();
        m_wake.notify_all();
        return job->picture;
    }

    void WaitForOne(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        if (m_running == 0) return;
        const uint64_t finished = m_finished;
        m_done.wait_for(lock, timeout, [&] { return m_finished != finished; });
    }

    int Running() {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

    void Clear() {
        std::unique_lock lock(m_mutex);
        m_queue.clear();
        for (auto& [path, job] : m_jobs)
            if (!job->done && !job->leftToUpload && std::find(m_active.begin(), m_active.end(), job) == m_active.end()) {
                job->done = true;
                --m_running;
            }
        m_done.wait(lock, [&] { return m_active.empty(); });
        m_jobs.clear();
        m_held = 0;
    }

    void SetBudget(int64_t bytes) {
        {
            std::lock_guard lock(m_mutex);
            m_budget = std::max<int64_t>(0, bytes);
        }
        m_wake.notify_all();
    }

    int64_t Budget() {
        std::lock_guard lock(m_mutex);
        return m_budget;
    }

private:
    // The decoders start with the first decode. Where threads cannot start at all (a browser page
    // without them), there are none and every decode runs in the call that starts it.
    void StartThreads() {
        if (!m_threads.empty() || m_noThreads) return;
        try {
            for (int i = 0; i < Size(); ++i) m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            m_noThreads = m_threads.empty();
        }
    }

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || NextFits(); });
            if (m_stop) return;
            std::shared_ptr<Job> job = std::move(m_queue.front());
            m_queue.pop_front();
            Decode(lock, job);
        }
    }

    // The first queued decode may start: what is held with it stays within the budget, or
    // nothing is held (a picture bigger than the budget decodes alone). Taken in order, so the
    // pictures a load uploads first are decoded first.
    bool NextFits() const {
        return !m_queue.empty() && (m_held == 0 || m_held + m_queue.front()->bytes <= m_budget);
    }

    // Decodes the job's picture with the lock released meanwhile; the lock is held on entry and
    // on return. Its bytes are held from now until it is taken.
    void Decode(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
        m_held += job->bytes;
        m_active.push_back(job);
        lock.unlock();
        std::string error;
        std::shared_ptr<Picture> picture = LoadPng(job->file, &error);
        lock.lock();
        std::erase(m_active, job);
        job->picture = std::move(picture);
        job->error = std::move(error);
        job->done = true;
        --m_running;
        ++m_finished;
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::unordered_map<std::string, std::shared_ptr<Job>> m_jobs;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::vector<std::shared_ptr<Job>> m_active;
    std::vector<std::thread> m_threads;
    int m_running = 0;
    uint64_t m_finished = 0;
    int64_t m_held = 0;  // bytes of the decodes under way and of the pictures decoded and not taken
    int64_t m_budget = PictureDecodes::kDefaultHeldBytes;
    bool m_stop = false;
    bool m_noThreads = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void PictureDecodes::Start(const std::string& path, std::filesystem::path file) { ThePool().Start(path, std::move(file)); }
void PictureDecodes::StartTallestFirst(std::vector<std::pair<std::string, std::filesystem::path>> files) {
    ThePool().StartTallestFirst(std::move(files));
}
bool PictureDecodes::Started(const std::string& path) { return ThePool().Started(path); }
bool PictureDecodes::StartedSize(const std::string& path, int& width, int& height) {
    return ThePool().StartedSize(path, width, height);
}
bool PictureDecodes::Finished(const std::string& path) { return ThePool().Finished(path); }
bool PictureDecodes::TakeLeftToUpload(const std::string& path) { return ThePool().TakeLeftToUpload(path); }
void PictureDecodes::Drop(const std::string& path) { ThePool().Drop(path); }
std::shared_ptr<Picture> PictureDecodes::Take(const std::string& path, std::string& error) {
    return ThePool().Take(path, error);
}
void PictureDecodes::WaitForOne(std::chrono::milliseconds timeout) { ThePool().WaitForOne(timeout); }
int PictureDecodes::Running() { return ThePool().Running(); }
void PictureDecodes::Clear() { ThePool().Clear(); }
int PictureDecodes::WorkerCount() { return Pool::Size(); }
void PictureDecodes::SetHeldBytesBudget(int64_t bytes) { ThePool().SetBudget(bytes); }
int64_t PictureDecodes::HeldBytesBudget() { return ThePool().Budget(); }

}  // namespace eng
