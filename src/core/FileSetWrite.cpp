/*
 * Writes a set of files as temporaries beside their destinations, then renames them over in
 * staging order. m_staged holds the temporaries waiting to be renamed, and m_replaced the names
 * whose rename has been done. Every file is staged before commit; the destructor removes any
 * temporary that commit did not rename.
 */
#include "FileSetWrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace varnox::core {
namespace {

// One name for each file, also when it is reached through folders that are links.
std::filesystem::path canonicalName(const std::filesystem::path& file) {
    std::error_code error;
    // weakly_canonical resolves links and "." or ".." in the part of the path that exists, so a
    // file not yet there still compares; on error the path is only normalized lexically.
    std::filesystem::path name = std::filesystem::weakly_canonical(file, error);
    return error ? file.lexically_normal() : name;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    return canonicalName(a) == canonicalName(b);
}

}  // namespace

FileSetWrite::~FileSetWrite() {
    removeTemporaries();
}

std::optional<FileWriteError> FileSetWrite::stage(const std::filesystem::path& file,
                                                  std::string_view bytes) {
    const auto found = core::writeDestination(file);
    if (const auto* failure = std::get_if<FileWriteError>(&found)) return *failure;
    const WriteDestination& destination = std::get<WriteDestination>(found);
    if (destination.kind != WriteDestination::Kind::NewFile &&
        destination.kind != WriteDestination::Kind::RegularFile) {
        return core::refusedDestination(destination.kind);
    }
    // Compared with the destinations already staged, so two names leading to one file, through a
    // link for example, are refused before any temporary is written.
    const bool named = std::any_of(m_staged.begin(), m_staged.end(), [&](const Staged& s) {
        return sameFile(s.destination, destination.path);
    });
    if (named) return FileWriteError{EINVAL, "Another file of the set is the same file."};
    auto written = core::writeTemporaryBeside(destination.path, bytes);
    if (const auto* failure = std::get_if<FileWriteError>(&written)) return *failure;
    m_staged.push_back({file, destination.path, std::get<std::filesystem::path>(written)});
    return std::nullopt;
}

std::optional<FileSetWriteFailure> FileSetWrite::commit() {
    for (Staged& staged : m_staged) {
        // On a failed rename the files before it stay replaced and are listed in replaced(); the
        // temporaries not yet renamed are removed.
        if (std::rename(staged.temporary.c_str(), staged.destination.c_str()) != 0) {
            const int number = errno;
            removeTemporaries();
            return FileSetWriteFailure{staged.file, {number, std::strerror(number)}};
        }
        // An empty temporary marks this file as renamed, so removeTemporaries skips it.
        staged.temporary.clear();
        m_replaced.push_back(staged.file);
    }
    // Cleared after every rename has worked, so the destructor has nothing left to remove.
    m_staged.clear();
    return std::nullopt;
}

void FileSetWrite::removeTemporaries() {
    for (Staged& staged : m_staged) {
        if (!staged.temporary.empty()) ::unlink(staged.temporary.c_str());
        staged.temporary.clear();
    }
}

}  // namespace varnox::core
