#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace varnox::testing {

// The words of a PDF file with their boxes, as poppler's pdftotext -bbox reads them: an
// independent reader of what the program wrote. Positions are points (1/72 inch) from the
// page's top left corner.

struct PdfWord {
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// Words side by side on one line, left to right.
struct PdfLine {
    std::vector<PdfWord> words;

    std::string text() const {
        std::string result;
        for (const auto& word : words) result += (result.empty() ? "" : " ") + word.text;
        return result;
    }
    double left() const { return words.front().xMin; }
    double right() const { return words.back().xMax; }
    double top() const { return words.front().yMin; }
    double bottom() const { return words.front().yMax; }
    bool startsWith(const std::string& start) const { return text().rfind(start, 0) == 0; }
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;

    // Top to bottom; words whose tops lie within a point of each other share a line.
    std::vector<PdfLine> lines() const {
        std::vector<PdfWord> sorted = words;
        std::sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
            return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        std::vector<PdfLine> result;
        for (const auto& word : sorted) {
            if (result.empty() || std::abs(result.back().top() - word.yMin) > 1) {
                result.push_back({});
            }
            result.back().words.push_back(word);
        }
        return result;
    }
};

// A number as pdftotext writes it, whatever the process's locale.
inline double pdfNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

inline std::string decodePdfEntities(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::string(entity).size(), character);
        }
    }
    return text;
}

// Every page of the file; none when pdftotext could not read it (`error` says why).
inline std::vector<PdfPage> readPdfPages(const std::filesystem::path& pdf,
                                         std::string* error = nullptr) {
    const RunResult run = runProgram({"/usr/bin/env", "pdftotext", "-bbox", pdf.string(), "-"});
    if (run.status != 0) {
        if (error) *error = "pdftotext failed: " + run.err;
        return {};
    }
    static const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>)re");
    std::vector<PdfPage> pages;
    std::istringstream lines(run.out);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, page)) {
            pages.push_back({pdfNumber(match[1]), pdfNumber(match[2]), {}});
        } else if (!pages.empty() && std::regex_search(line, match, word)) {
            pages.back().words.push_back({decodePdfEntities(match[5]), pdfNumber(match[1]),
                                          pdfNumber(match[2]), pdfNumber(match[3]),
                                          pdfNumber(match[4])});
        }
    }
    return pages;
}

// The first line on the page that starts with `start`; none when there is no such line.
inline std::optional<PdfLine> findLine(const PdfPage& page, const std::string& start) {
    for (const auto& line : page.lines()) {
        if (line.startsWith(start)) return line;
    }
    return std::nullopt;
}

}  // namespace varnox::testing
