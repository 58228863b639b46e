/*
 * Polls a .vcf file, or a folder of them, for contacts. Refresh first builds a signature from the
 * sizes, times and inodes of the path (and, for a folder, each .vcf file's name). It reads only
 * when that signature differs from the last one. Reading parses every file in name order into one
 * list under a shared size budget. A failure keeps the old contacts and stores a sentence that
 * TakeProblem hands out once, until a different failure replaces it.
 */
#include "app/contacts/VCardFileSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include <dirent.h>

namespace {

bool HasVcfExtension(const std::string& name) {
    // Names of four characters or fewer, including ".vcf" itself, and hidden names are refused;
    // the leading-dot test also drops "." and ".." from readdir.
    if (name.size() <= 4 || name[0] == '.') return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return end == ".vcf";
}

// Size, both times to the nanosecond, and the inode: a file replaced by another of equal size and
// time still differs by inode or change time.
std::string StatText(const struct stat& st) {
    return std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + ' ' + std::to_string(st.st_ctim.tv_sec) + '.' +
           std::to_string(st.st_ctim.tv_nsec) + ' ' + std::to_string(st.st_ino);
}

// The .vcf files of a folder, sorted by name; false with `error` set when
// the folder cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (HasVcfExtension(name)) names.push_back(name);
    }
    ::closedir(dir);
    // Sorting keeps the signature and the order of contacts independent of the order readdir
    // returns entries in.
    std::sort(names.begin(), names.end());
    return true;
}

// A regular file's bytes, up to `limit`; false with `error` set otherwise.
bool ReadBounded(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is not a file";
        return false;
    }
    // `limit` is what is left of the budget, so the files of a folder together stay within
    // kMaxVCardBytes.
    if (static_cast<std::size_t>(st.st_size) > limit) {
        error = "it is larger than " + std::to_string(kMaxVCardBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        error = "a read failed";
        return false;
    }
    // A file that shrank while it was read gives what it had.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

}  // namespace

// Trailing slashes are dropped so folder paths join with a single '/'; a path of just "/" is kept.
VCardFileSource::VCardFileSource(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

std::string VCardFileSource::Signature(std::string& error) const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) return "file " + StatText(st);
    std::vector<std::string> names;
    if (!ListFolder(path_, names, error)) return {};
    std::string signature = "folder";
    for (const std::string& name : names) {
        struct stat each {};
        signature += '\n' + name + ' ';
        // A file that vanishes between listing and stat is marked "?" instead of failing, so the
        // signature still changes.
        signature += ::stat((path_ + '/' + name).c_str(), &each) == 0 ? StatText(each) : "?";
    }
    return signature;
}

bool VCardFileSource::Read(std::vector<VCardContact>& contacts, std::string& error) const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> files;
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (!ListFolder(path_, names, error)) return false;
        for (const std::string& name : names) files.push_back(path_ + '/' + name);
    } else {
        files.push_back(path_);
    }
    std::size_t total = 0;
    for (const std::string& file : files) {
        std::string bytes;
        // Example: after a first file of 20 MB, the second may hold at most 12 MB before the whole
        // read fails.
        if (!ReadBounded(file, kMaxVCardBytes - total, bytes, error)) {
            if (file != path_) error = file + ": " + error;
            return false;
        }
        total += bytes.size();
        auto more = ReadVCards(bytes);
        contacts.insert(contacts.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return true;
}

void VCardFileSource::Fail(const std::string& problem) {
    // A different sentence re-arms TakeProblem; the same failure repeated on every poll is
    // reported only once.
    if (problem != problem_) problemTaken_ = false;
    problem_ = problem;
}

bool VCardFileSource::Refresh() {
    std::string error;
    const std::string signature = Signature(error);
    if (signature.empty()) {
        // Forgetting the signature makes the next successful look read the files even if they are
        // unchanged.
        lastSignature_.reset();
        Fail("The address book " + path_ + " cannot be read (" + error + "); the contacts read before stay in use.");
        return false;
    }
    if (lastSignature_ == signature) return false;
    // The signature is recorded before reading, so a read that fails is not tried again until the
    // files change.
    lastSignature_ = signature;
    std::vector<VCardContact> contacts;
    if (!Read(contacts, error)) {
        Fail("The address book " + path_ + " cannot be read (" + error + "); the contacts read before stay in use.");
        return false;
    }
    problem_.clear();
    problemTaken_ = true;
    contacts_ = std::move(contacts);
    return true;
}

std::optional<std::string> VCardFileSource::TakeProblem() {
    if (problemTaken_ || problem_.empty()) return std::nullopt;
    problemTaken_ = true;
    return problem_;
}
