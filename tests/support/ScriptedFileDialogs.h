#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "widgets/FileDialogs.h"

namespace varnox::testing {

// Answers file dialogs from a script (a path, or Cancel) and records every request; a
// dialog nobody scripted is cancelled and counted in unexpected().
class ScriptedFileDialogs final : public widgets::FileDialogs {
public:
    void choose(const std::filesystem::path& path) { m_script.push_back(path); }
    void cancel() { m_script.push_back(std::nullopt); }

    std::optional<widgets::FileDialogResult> show(
        const widgets::FileDialogRequest& request) override {
        m_requests.push_back(request);
        if (m_script.empty()) {
            ++m_unexpected;
            return std::nullopt;
        }
        const auto next = m_script.front();
        m_script.pop_front();
        if (!next) return std::nullopt;
        return widgets::FileDialogResult{next->string(), next->filename().string()};
    }

    const std::vector<widgets::FileDialogRequest>& requests() const { return m_requests; }
    int unexpected() const { return m_unexpected; }
    bool scriptDone() const { return m_script.empty(); }

private:
    std::deque<std::optional<std::filesystem::path>> m_script;
    std::vector<widgets::FileDialogRequest> m_requests;
    int m_unexpected = 0;
};

}  // namespace varnox::testing
