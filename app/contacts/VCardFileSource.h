#pragma once
// The contacts of a .vcf file, or of every .vcf file in a folder, read again
// whenever the file or the folder changes. Plain C++: its owner calls
// Refresh() on a timer (kVCardPollInterval); a refresh that finds nothing
// changed only looks at the files' sizes and times.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/contacts/VCard.h"

inline constexpr std::chrono::seconds kVCardPollInterval{2};
// Files above this size are refused: an address book this large is a
// mistake in the setting, and reading it would hold the memory.
inline constexpr std::size_t kMaxVCardBytes = 32u << 20;

class VCardFileSource {
public:
    explicit VCardFileSource(std::string path);

    // Reads the file or folder when it changed since the last look (its
    // names, sizes and times). True when the contacts were replaced. A read
    // that fails keeps the contacts of the last good read and leaves a
    // problem to report.
    bool Refresh();

    const std::vector<VCardContact>& Contacts() const { return contacts_; }

    // A sentence for the user about a failed read, given once per failure:
    // nothing when the last read went well or the failure was given before.
    std::optional<std::string> TakeProblem();

private:
    // The state of the files on disk, to tell whether to read them again; an
    // empty text with `error` set when the path cannot be looked at.
    std::string Signature(std::string& error) const;
    bool Read(std::vector<VCardContact>& contacts, std::string& error) const;
    void Fail(const std::string& problem);

    std::string path_;
    std::optional<std::string> lastSignature_;
    std::vector<VCardContact> contacts_;
    std::string problem_;
    bool problemTaken_ = true;
};
