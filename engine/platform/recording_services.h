#pragma once
// Back ends that only remember what they were asked, in order, for tests and headless runs. Each
// answers as told by SetResult (true unless changed), so a test can also play a failure.
#include <set>
#include <string>
#include <vector>

#include "engine/platform/services.h"

namespace eng {

class RecordingGallery : public Gallery {
public:
    struct Saved {
        std::string album;
        std::string name;
        std::vector<uint8_t> png;
    };
    const std::vector<Saved>& saved() const { return m_saved; }
    void Clear() { m_saved.clear(); }
    void SetResult(bool result) { m_result = result; }

protected:
    bool Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
               std::string& savedName) override;

private:
    std::vector<Saved> m_saved;
    bool m_result = true;
};

class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        std::string filePath;
        std::string subject;
        std::string text;
    };
    const std::vector<Shared>& shared() const { return m_shared; }
    void Clear() { m_shared.clear(); }
    void SetResult(bool result) { m_result = result; }

protected:
    bool Offer(const std::string& filePath, const std::string& subject, const std::string& text,
               std::string& keptPath) override;

private:
    std::vector<Shared> m_shared;
    bool m_result = true;
};

// Remembers the links that passed the https check; refused ones never reach a back end.
class RecordingLinkOpener : public LinkOpener {
public:
    const std::vector<std::string>& opened() const { return m_opened; }
    void Clear() { m_opened.clear(); }
    void SetResult(bool result) { m_result = result; }

protected:
    bool Launch(const std::string& url) override;

private:
    std::vector<std::string> m_opened;
    bool m_result = true;
};

// Nothing is installed until a test says so.
class RecordingInstalledApps : public InstalledApps {
public:
    bool IsInstalled(const std::string& packageId) override;
    void SetInstalled(std::vector<std::string> packageIds) { m_installed = {packageIds.begin(), packageIds.end()}; }
    const std::vector<std::string>& queries() const { return m_queries; }
    void Clear() { m_queries.clear(); }

private:
    std::set<std::string> m_installed;
    std::vector<std::string> m_queries;
};

}  // namespace eng
