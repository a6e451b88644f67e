/*
 * Each call is noted before the preset answer is returned, so a test that plays a failure can
 * still see what was asked.
 */
#include "engine/platform/recording_services.h"

#include "engine/core/log.h"

namespace eng {

bool RecordingGallery::Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
                             std::string& savedName) {
    // The span only borrows the caller's bytes, so they are copied to outlast the call.
    m_saved.push_back({album, name, {png.begin(), png.end()}});
    savedName = name;
    if (!m_result) LogError("Gallery: the picture " + album + "/" + name + " was not saved");
    return m_result;
}

// The unnamed last parameter stays as the caller set it.
bool RecordingShareSheet::Offer(const std::string& filePath, const std::string& subject, const std::string& text,
                                std::string&) {
    m_shared.push_back({filePath, subject, text});
    if (!m_result) LogError("ShareSheet: sharing " + filePath + " failed");
    return m_result;
}

bool RecordingLinkOpener::Launch(const std::string& url) {
    m_opened.push_back(url);
    if (!m_result) LogError("LinkOpener: the link " + url + " could not be opened");
    return m_result;
}

bool RecordingInstalledApps::IsInstalled(const std::string& packageId) {
    // Noted whether or not the package is found.
    m_queries.push_back(packageId);
    return m_installed.contains(packageId);
}

}  // namespace eng
