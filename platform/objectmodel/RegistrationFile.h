#pragma once
// The class registration of automation objects: a plain text file named
// "automation.reg" in the folder of the libraries it describes (which is also
// the program folder of the hosts that use them). It stands where a system
// registry would.
//
// Format: UTF-8 (in practice ASCII) text, LF line ends (CR LF is read too).
// Lines starting with '#' or ';' and blank lines are comments. "[name]" opens
// a section; "key=value" lines inside it give its values (the key is the text
// before the first '=', both sides taken without surrounding blanks).
// Section and key names match exactly. Sections are:
//
//   [CLSID {class id}]      Name (type name), Library, ThreadingModel and,
//                           for a control: ProgID, Control=1, MiscStatus,
//                           ToolboxBitmap (library,resource), TypeLib, Version
//   [ProgID <prog id>]      Name, CLSID
//   [TypeLib {library id}]  Version, Name, Doc, HelpFile, Flags, Library
//   [Interface {iid}]       Name, TypeLib, Version
//
// A Library path without a leading '/' is relative to the folder of this
// file, so a program folder can be copied or moved as a whole.
//
// Writes go to a temporary file in the same folder that is flushed, synced
// and renamed over the old file; a file left without sections is removed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace automation {

inline constexpr std::string_view kRegistrationFileName = "automation.reg";

struct RegistrationSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;

    const std::string* Find(std::string_view key) const {
        for (const auto& [k, v] : values) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

class RegistrationFile {
public:
    // Reads the file at path. A file that does not exist reads as empty; one
    // that exists but cannot be read gives nothing and the reason in error.
    static std::optional<RegistrationFile> Load(const std::string& path, std::string& error) {
        RegistrationFile file;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return file;
            error = "cannot read " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        std::string content;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) break;
            content.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        file.Parse(content);
        return file;
    }

    void Parse(std::string_view text) {
        sections_.clear();
        RegistrationSection* current = nullptr;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            line = Trim(line);
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            if (line.front() == '[' && line.back() == ']') {
                // A repeated section name replaces the earlier one.
                const std::string name(Trim(line.substr(1, line.size() - 2)));
                Set(name, {});
                current = FindMutable(name);
                continue;
            }
            const std::size_t eq = line.find('=');
            if (current == nullptr || eq == std::string_view::npos) continue;
            current->values.emplace_back(std::string(Trim(line.substr(0, eq))),
                                         std::string(Trim(line.substr(eq + 1))));
        }
    }

    std::string Render() const {
        std::string out =
            "# Registered automation classes and type libraries of this folder.\n"
            "# Written by the libraries' self-registration; see the project README.\n";
        for (const auto& section : sections_) {
            out += "\n[" + section.name + "]\n";
            for (const auto& [k, v] : section.values) out += k + "=" + v + "\n";
        }
        return out;
    }

    const RegistrationSection* Find(std::string_view name) const {
        for (const auto& s : sections_) {
            if (s.name == name) return &s;
        }
        return nullptr;
    }

    // Adds the section, or replaces the one of the same name (keeping the
    // section's place in the file).
    void Set(std::string name, std::vector<std::pair<std::string, std::string>> values) {
        for (auto& s : sections_) {
            if (s.name == name) {
                s.values = std::move(values);
                return;
            }
        }
        sections_.push_back({std::move(name), std::move(values)});
    }

    bool Remove(std::string_view name) {
        for (auto it = sections_.begin(); it != sections_.end(); ++it) {
            if (it->name == name) {
                sections_.erase(it);
                return true;
            }
        }
        return false;
    }

    const std::vector<RegistrationSection>& Sections() const { return sections_; }

    // Replaces the file at path atomically, or removes it when no section is
    // left. False with the reason in error when that fails.
    bool Save(const std::string& path, std::string& error) const {
        if (sections_.empty()) {
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                error = "cannot remove " + path + ": " + std::strerror(errno);
                return false;
            }
            return true;
        }
        std::string temp = path + ".XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            error = "cannot create a file beside " + path + ": " + std::strerror(errno);
            return false;
        }
        const std::string text = Render();
        std::size_t done = 0;
        bool ok = true;
        while (ok && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else done += static_cast<std::size_t>(n);
        }
        ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
        const int savedErrno = errno;
        ok = ::close(fd) == 0 && ok;
        if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }

private:
    RegistrationSection* FindMutable(std::string_view name) {
        for (auto& s : sections_) {
            if (s.name == name) return &s;
        }
        return nullptr;
    }

    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
        return s;
    }

    std::vector<RegistrationSection> sections_;
};

// Folder part of a path, with a trailing '/'.
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace automation
