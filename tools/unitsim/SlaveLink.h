#pragma once
// The symbolic link of --link: made at start (an older link in its place is
// replaced, anything else is refused), removed at exit while it still points
// to our slave, so that a newer link made by someone else stays.

#include <string>

namespace unitsim {

class SlaveLink {
public:
    // Throws std::runtime_error or std::system_error naming the path.
    SlaveLink(std::string path, std::string target);
    ~SlaveLink();
    SlaveLink(const SlaveLink&) = delete;
    SlaveLink& operator=(const SlaveLink&) = delete;

private:
    std::string path_;
    std::string target_;
};

}  // namespace unitsim
