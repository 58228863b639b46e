/*
 * Cuts a client's byte stream into lines of limited length and sorts each line into a request the
 * server acts on.
 */
#include "app/lineserver/ClientLines.h"

bool ClientLineReader::Feed(std::string_view bytes, const std::function<void(std::string_view)>& onLine) {
    if (tooLong_) return false;
    while (!bytes.empty()) {
        // When there is no LF, end is npos and substr takes the rest of the bytes as an unfinished
        // piece.
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // One byte more than the limit is a CR that may still be the line's end.
        if (partial_.size() + piece.size() > kMaxClientLineBytes + 1) {
            tooLong_ = true;
            partial_.clear();
            return false;
        }
        if (end == std::string_view::npos) {
            partial_.append(piece);
            return true;
        }
        // line views partial_ only when earlier pieces were kept; otherwise it views the input
        // directly.
        std::string_view line = piece;
        if (!partial_.empty()) {
            partial_.append(piece);
            line = partial_;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxClientLineBytes) {
            tooLong_ = true;
            partial_.clear();
            return false;
        }
        onLine(line);
        // partial_ is cleared only after onLine returns, because line may view it.
        partial_.clear();
        bytes.remove_prefix(end + 1);
    }
    return true;
}

ClientRequest ClassifyClientLine(std::string_view line) {
    // "MSG:" is matched before trailing blanks are trimmed, so a message passes on unchanged. Only
    // GOODBYE tolerates trailing spaces or tabs.
    if (line.starts_with("MSG:")) return ClientRequest::Message;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line == "GOODBYE") return ClientRequest::Goodbye;
    return ClientRequest::Ignore;
}
