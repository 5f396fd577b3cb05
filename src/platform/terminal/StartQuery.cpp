/*
 * Sorts the bytes a terminal sends at start into answers and typed input. Each feed appends to
 * held_, walks it from the front, and passes every finished control sequence to take, which
 * records it or refuses it so that it is typed. An unfinished tail stays in held_ for the next
 * feed, or until finish types it.
 */
#include "platform/terminal/StartQuery.h"

#include <charconv>
#include <vector>

namespace rootfind::platform::terminal {
namespace {

// An empty, unreadable or overflowing field counts as 0, so positions are kept: "1;;3" gives 1, 0,
// 3. Each round removes at least one character, so the loop ends.
std::vector<unsigned> numbers(std::string_view params) {
    std::vector<unsigned> out;
    while (!params.empty()) {
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(params.data(), params.data() + params.size(), v);
        out.push_back(ec == std::errc{} ? v : 0);
        const auto used = static_cast<std::size_t>(end - params.data());
        params.remove_prefix(used);
        if (!params.empty()) params.remove_prefix(1);  // the ';'
    }
    return out;
}

}  // namespace

void StartAnswerParser::feed(std::span<const std::uint8_t> bytes, std::string& typed) {
    held_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t pos = 0;
    while (pos < held_.size()) {
        // Once complete is set, even sequences shaped like answers are typed, including those
        // later in the same bytes.
        if (answers_.complete || held_[pos] != '\x1b') {
            typed += held_[pos++];
            continue;
        }
        if (pos + 1 >= held_.size()) break;  // ESC: wait for what follows
        if (held_[pos + 1] != '[') {
            typed += held_[pos++];
            continue;
        }
        std::size_t end = pos + 2;
        while (end < held_.size() && static_cast<unsigned char>(held_[end]) >= 0x20 &&
               static_cast<unsigned char>(held_[end]) < 0x40) {
            ++end;
        }
        if (end >= held_.size()) break;  // unfinished
        const auto last = static_cast<unsigned char>(held_[end]);
        if (last < 0x40 || last > 0x7E) {
            // Cut off by a byte that cannot end it (an Esc typed as Alt-[, say): no sequence.
            // What came so far is typed, and the byte that cut it is looked at anew, since an
            // ESC there may begin an answer.
            typed.append(held_, pos, end - pos);
            pos = end;
            continue;
        }
        const std::string_view sequence(held_.data() + pos, end + 1 - pos);
        if (!take(sequence)) typed.append(sequence);
        pos = end + 1;
    }
    held_.erase(0, pos);
}

void StartAnswerParser::finish(std::string& typed) {
    typed += held_;
    held_.clear();
}

bool StartAnswerParser::take(std::string_view s) {
    const char final = s.back();
    // Drops ESC [ and the final byte: ESC [12;40R leaves "12;40".
    const std::string_view body = s.substr(2, s.size() - 3);
    // Only the first position report is taken; a later one is typed.
    if (final == 'R' && !answers_.cursorRow && !body.empty() && body[0] != '?') {
        const auto n = numbers(body);
        if (n.size() != 2 || n[0] == 0 || n[1] == 0) return false;
        answers_.cursorRow = n[0];
        answers_.cursorColumn = n[1];
        return true;
    }
    if (body.empty() || body[0] != '?') return false;
    if (final == 'u') {
        const auto n = numbers(body.substr(1));
        // A reply without a number still sets the flags, to 0, which differs from no reply.
        answers_.kittyFlags = n.empty() ? 0 : n[0];
        return true;
    }
    if (final == 'y' && body.size() > 1 && body.back() == '$') {
        const auto n = numbers(body.substr(1, body.size() - 2));
        // "?2026;2$" is cut to "2026;2", giving 2; reports for other modes are swallowed
        // unrecorded.
        if (n.size() == 2 && n[0] == 2026) answers_.synchronizedOutput = n[1];
        return true;
    }
    if (final == 'c') {
        answers_.complete = true;
        return true;
    }
    return false;
}

}  // namespace rootfind::platform::terminal
