// mciSendString: command strings turned into the commands of mciSendCommand.
//
//   open NAME [type TYPE] [alias ALIAS] [shareable]     answers the device id
//   close NAME|all          play NAME [from N] [to N]     stop NAME    pause NAME
//   seek NAME to N|start|end                              load NAME FILE
//   status NAME length|position|mode|ready|media present|time format|
//               number of tracks|current track|window handle [start]
//   set NAME time format frames|milliseconds|ms  |  audio all|left|right on|off
//            |  video on|off
//   info NAME product|file|version
//   capability NAME has video|has audio|can play|can record|can eject|can save|
//                   uses files|compound device|device type
//   where NAME source|destination                         answers "X Y WIDTH HEIGHT"
//   put NAME destination [at X Y WIDTH HEIGHT]
//   window NAME handle N|default  |  state show|hide  |  text TEXT
// Every command takes "wait" and "notify". NAME is an alias, the file or type a device
// was opened with, or an installed device type or a file that is not open: such a
// device is opened for the one command and closed after it.
#include "media/mci_internal.h"

#include "host/host.h"
#include "win/kernel.h"
#include "win/user.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace media {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Splits at blanks; "double quotes" keep blanks inside one word.
bool tokenize(std::string_view s, std::vector<std::string>* out) {
    // `play "my clip.avi" from 10` gives four words: play, my clip.avi, from, 10. Case is kept, so
    // names and texts reach the device as typed, while keywords are lowered when they are
    // compared.
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        if (i >= s.size()) {
            break;
        }
        std::string word;
        // A quote opens a quoted word just at the start of a word; inside a bare word it is an
        // ordinary character. The closing quote ends the word even when no blank follows, and ""
        // yields an empty word.
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            // On an unmatched quote out may already hold the earlier words, so callers must go by
            // the return value.
            if (close == std::string_view::npos) {
                return false;
            }
            word = std::string(s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) {
                word += s[i++];
            }
        }
        out->push_back(word);
    }
    return true;
}

// Takes plain decimal digits that fit a DWORD, with no sign, blank or hex prefix, and leaves *out
// alone on failure. Ten characters are enough for 4294967295 and keep strtoull from overflowing;
// 4294967296 also has ten and is refused by the range test below.
bool parse_number(const std::string& s, DWORD* out) {
    if (s.empty() || s.size() > 10) {
        return false;
    }
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull) {
        return false;
    }
    *out = static_cast<DWORD>(v);
    return true;
}

bool looks_like_file(const std::string& name) {
    return name.find_first_of(".\\:/") != std::string::npos;
}

// The rest of a command while it is parsed: execute fills words and the wait and notify flags,
// then the parsers move at forward and add the flags of the command they build. The words
// themselves keep their case.
struct Command {
    std::vector<std::string> words; // after the verb and the device name
    size_t at = 0;
    DWORD flags = 0;

    bool done() const { return at >= words.size(); }
    std::string peek() const { return done() ? "" : lower(words[at]); }
    // Moves on just when the next word matches, so a chain of take calls can try alternatives at
    // one position. The word is lowered but w is not, so w must be given in lower case.
    bool take(const char* w) {
        if (!done() && peek() == w) {
            ++at;
            return true;
        }
        return false;
    }
    // Takes both words or neither: a first word that matches alone stays available to the next
    // alternative.
    bool take_phrase(const char* a, const char* b) {
        if (at + 1 < words.size() && lower(words[at]) == a && lower(words[at + 1]) == b) {
            at += 2;
            return true;
        }
        return false;
    }
};

// The words that "status NAME mode" answers; callers compare these strings, so their spelling is
// part of the interface.
const char* mode_name(DWORD mode) {
    switch (mode) {
    case MCI_MODE_NOT_READY:
        return "not ready";
    case MCI_MODE_STOP:
        return "stopped";
    case MCI_MODE_PLAY:
        return "playing";
    case MCI_MODE_RECORD:
        return "recording";
    case MCI_MODE_SEEK:
        return "seeking";
    case MCI_MODE_PAUSE:
        return "paused";
    case MCI_MODE_OPEN:
        return "open";
    }
    return "unknown";
}

// Carries out one verb on the open device id: it reads the remaining words into the parameter
// block and flags of the matching command, then hands them to send_command. Syntax errors return
// before send_command, so the device is not touched by a half-understood command. The blocks live
// on this stack frame, and answer is written only when the command returns 0.
DWORD run(const std::string& verb, UINT id, Command& c, HWND callback, std::string* answer) {
    DWORD cb = callback;
    if (verb == "close") {
        MCI_GENERIC_PARMS p{cb};
        return send_command(id, MCI_CLOSE, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "stop" || verb == "pause") {
        MCI_GENERIC_PARMS p{cb};
        return send_command(id, verb == "stop" ? MCI_STOP : MCI_PAUSE, c.flags,
                            reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "play") {
        MCI_PLAY_PARMS p{cb, 0, 0};
        // The loop lets from and to come in either order. "from 10 to 50" sets dwFrom 10, dwTo 50
        // and both MCI_FROM and MCI_TO; without a flag the zero in its field is just a filler.
        while (!c.done()) {
            if (c.take("from")) {
                // done() must be tested first, since it guards the index into words when the
                // command ends right after "from".
                if (c.done() || !parse_number(c.words[c.at++], &p.dwFrom)) {
                    return MCIERR_BAD_INTEGER;
                }
                c.flags |= MCI_FROM;
            } else if (c.take("to")) {
                if (c.done() || !parse_number(c.words[c.at++], &p.dwTo)) {
                    return MCIERR_BAD_INTEGER;
                }
                c.flags |= MCI_TO;
            } else {
                return MCIERR_UNRECOGNIZED_KEYWORD;
            }
        }
        return send_command(id, MCI_PLAY, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "seek") {
        MCI_SEEK_PARMS p{cb, 0};
        // The word "to" is required even before start and end, so "seek a start" answers
        // MCIERR_MISSING_PARAMETER.
        if (!c.take("to")) {
            return MCIERR_MISSING_PARAMETER;
        }
        if (c.take("start")) {
            c.flags |= MCI_SEEK_TO_START;
        } else if (c.take("end")) {
            // A number is tried last, after the two keywords; anything else here, including
            // nothing at all, is reported as a bad integer.
            c.flags |= MCI_SEEK_TO_END;
        } else if (!c.done() && parse_number(c.words[c.at], &p.dwTo)) {
            ++c.at;
            c.flags |= MCI_TO;
        } else {
            return MCIERR_BAD_INTEGER;
        }
        if (!c.done()) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        return send_command(id, MCI_SEEK, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "load") {
        if (c.done()) {
            return MCIERR_FILENAME_REQUIRED;
        }
        // The named copy keeps the characters behind lpstrElementName's counterpart in the block
        // alive until send_command returns.
        std::string file = c.words[c.at++];
        MCI_LOAD_PARMS p{cb, file.c_str()};
        return send_command(id, MCI_LOAD, c.flags | MCI_LOAD_FILE, reinterpret_cast<DWORD_PTR>(&p),
                            false);
    }
    if (verb == "status") {
        MCI_STATUS_PARMS p{cb, 0, 0, 0};
        if (c.take("length")) {
            p.dwItem = MCI_STATUS_LENGTH;
        } else if (c.take("position")) {
            p.dwItem = MCI_STATUS_POSITION;
        } else if (c.take("mode")) {
            p.dwItem = MCI_STATUS_MODE;
        } else if (c.take("ready")) {
            p.dwItem = MCI_STATUS_READY;
        } else if (c.take_phrase("media", "present")) {
            p.dwItem = MCI_STATUS_MEDIA_PRESENT;
        } else if (c.take_phrase("time", "format")) {
            p.dwItem = MCI_STATUS_TIME_FORMAT;
        } else if (c.take_phrase("current", "track")) {
            p.dwItem = MCI_STATUS_CURRENT_TRACK;
        } else if (c.take_phrase("window", "handle")) {
            p.dwItem = MCI_ANIM_STATUS_HWND;
        } else if (c.take("number") && c.take("of") && c.take("tracks")) {
            p.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
        } else {
            return MCIERR_MISSING_PARAMETER;
        }
        // An optional "start" after the item adds MCI_STATUS_START, as in "status a position
        // start".
        if (c.take("start")) {
            c.flags |= MCI_STATUS_START;
        }
        if (!c.done()) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        DWORD rc = send_command(id, MCI_STATUS, c.flags | MCI_STATUS_ITEM,
                                reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc == 0) {
            // dwReturn is a bare number whose meaning depends on the item asked for, so the item
            // picks the wording. Lengths, positions, tracks and the window handle fall to the
            // default and are answered in decimal.
            switch (p.dwItem) {
            case MCI_STATUS_MODE:
                *answer = mode_name(p.dwReturn);
                break;
            case MCI_STATUS_READY:
            case MCI_STATUS_MEDIA_PRESENT:
                *answer = p.dwReturn ? "true" : "false";
                break;
            case MCI_STATUS_TIME_FORMAT:
                *answer = p.dwReturn == MCI_FORMAT_FRAMES ? "frames" : "milliseconds";
                break;
            default:
                *answer = std::to_string(p.dwReturn);
            }
        }
        return rc;
    }
    if (verb == "set") {
        MCI_SET_PARMS p{cb, 0, 0};
        // All settings of one command gather in a single MCI_SET. "audio left off" becomes
        // MCI_SET_AUDIO and MCI_SET_OFF with dwAudio set to the left channel; on and off are words
        // of their own, so one of them applies to the whole command.
        while (!c.done()) {
            if (c.take_phrase("time", "format")) {
                c.flags |= MCI_SET_TIME_FORMAT;
                if (c.take("frames")) {
                    p.dwTimeFormat = MCI_FORMAT_FRAMES;
                } else if (c.take("milliseconds") || c.take("ms")) {
                    p.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
                } else {
                    return MCIERR_BAD_TIME_FORMAT;
                }
            } else if (c.take("audio")) {
                c.flags |= MCI_SET_AUDIO;
                if (c.take("all")) {
                    p.dwAudio = MCI_SET_AUDIO_ALL;
                } else if (c.take("left")) {
                    p.dwAudio = MCI_SET_AUDIO_LEFT;
                } else if (c.take("right")) {
                    p.dwAudio = MCI_SET_AUDIO_RIGHT;
                }
            } else if (c.take("video")) {
                c.flags |= MCI_SET_VIDEO;
            } else if (c.take("on")) {
                c.flags |= MCI_SET_ON;
            } else if (c.take("off")) {
                c.flags |= MCI_SET_OFF;
            } else {
                return MCIERR_UNRECOGNIZED_KEYWORD;
            }
        }
        return send_command(id, MCI_SET, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "info") {
        // The buffer is zeroed and its size goes along in the block; the answer is read from it up
        // to the first zero byte.
        char buf[256] = {};
        MCI_INFO_PARMS p{cb, buf, sizeof buf};
        if (c.take("product")) {
            c.flags |= MCI_INFO_PRODUCT;
        } else if (c.take("file")) {
            c.flags |= MCI_INFO_FILE;
        } else if (c.take("version")) {
            c.flags |= MCI_INFO_VERSION;
        } else {
            return MCIERR_MISSING_PARAMETER;
        }
        if (!c.done()) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        DWORD rc = send_command(id, MCI_INFO, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc == 0) {
            *answer = buf;
        }
        return rc;
    }
    if (verb == "capability") {
        // Each row pairs the two words of a phrase with its MCI_GETDEVCAPS item. A new yes-or-no
        // capability needs just a row here, because the answer code below treats every item but
        // the device type as true or false.
        static const struct {
            const char* a;
            const char* b;
            DWORD item;
        } items[] = {
            {"has", "video", MCI_GETDEVCAPS_HAS_VIDEO},
            {"has", "audio", MCI_GETDEVCAPS_HAS_AUDIO},
            {"can", "play", MCI_GETDEVCAPS_CAN_PLAY},
            {"can", "record", MCI_GETDEVCAPS_CAN_RECORD},
            {"can", "eject", MCI_GETDEVCAPS_CAN_EJECT},
            {"can", "save", MCI_GETDEVCAPS_CAN_SAVE},
            {"uses", "files", MCI_GETDEVCAPS_USES_FILES},
            {"compound", "device", MCI_GETDEVCAPS_COMPOUND_DEVICE},
            {"device", "type", MCI_GETDEVCAPS_DEVICE_TYPE},
        };
        MCI_GETDEVCAPS_PARMS p{cb, 0, 0};
        bool found = false;
        for (const auto& item : items) {
            if (c.take_phrase(item.a, item.b)) {
                p.dwItem = item.item;
                found = true;
                break;
            }
        }
        if (!found) {
            return MCIERR_MISSING_PARAMETER;
        }
        DWORD rc = send_command(id, MCI_GETDEVCAPS, c.flags | MCI_GETDEVCAPS_ITEM,
                                reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc == 0) {
            if (p.dwItem == MCI_GETDEVCAPS_DEVICE_TYPE) {
                *answer = p.dwReturn == MCI_DEVTYPE_DIGITAL_VIDEO    ? "digitalvideo"
                          : p.dwReturn == MCI_DEVTYPE_WAVEFORM_AUDIO ? "waveaudio"
                                                                     : "other";
            } else {
                *answer = p.dwReturn ? "true" : "false";
            }
        }
        return rc;
    }
    // The rectangle comes back as edges and is answered as a position and a size: left 10, top 20,
    // right 330, bottom 220 gives "10 20 320 200".
    if (verb == "where") {
        MCI_ANIM_RECT_PARMS p{cb, {0, 0, 0, 0}};
        if (c.take("source")) {
            c.flags |= MCI_ANIM_WHERE_SOURCE;
        } else if (c.take("destination")) {
            c.flags |= MCI_ANIM_WHERE_DESTINATION;
        } else {
            return MCIERR_MISSING_PARAMETER;
        }
        DWORD rc = send_command(id, MCI_WHERE, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc == 0) {
            *answer = std::to_string(p.rc.left) + " " + std::to_string(p.rc.top) + " " +
                      std::to_string(p.rc.right - p.rc.left) + " " +
                      std::to_string(p.rc.bottom - p.rc.top);
        }
        return rc;
    }
    if (verb == "put") {
        MCI_ANIM_RECT_PARMS p{cb, {0, 0, 0, 0}};
        if (!c.take("destination")) {
            return MCIERR_MISSING_PARAMETER;
        }
        c.flags |= MCI_ANIM_PUT_DESTINATION;
        // Without "at" no MCI_ANIM_RECT flag is set, which tells the device that the zero
        // rectangle is not a request.
        if (c.take("at")) {
            DWORD v[4];
            for (DWORD& x : v) {
                // Each of the four numbers may be at most 32767, and all four must be present. The
                // size is then turned into edges, the reverse of "where": "at 10 20 320 200"
                // becomes left 10, top 20, right 330, bottom 220.
                if (c.done() || !parse_number(c.words[c.at++], &x) || x > 0x7FFF) {
                    return MCIERR_BAD_INTEGER;
                }
            }
            p.rc = RECT{INT(v[0]), INT(v[1]), INT(v[0] + v[2]), INT(v[1] + v[3])};
            c.flags |= MCI_ANIM_RECT;
        }
        if (!c.done()) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        return send_command(id, MCI_PUT, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    if (verb == "window") {
        // Declared outside the loop because lpstrText points into it and must stay valid until
        // send_command below.
        std::string text;
        MCI_ANIM_WINDOW_PARMS p{cb, 0, 0, 0, 0, nullptr};
        while (!c.done()) {
            if (c.take("handle")) {
                c.flags |= MCI_ANIM_WINDOW_HWND;
                DWORD h = 0;
                // "default" passes handle 0 with MCI_ANIM_WINDOW_HWND still set, which differs
                // from a command that does not mention a handle. A numeric handle must fit 16
                // bits.
                if (c.take("default")) {
                    h = 0;
                } else if (c.done() || !parse_number(c.words[c.at++], &h) || h > 0xFFFF) {
                    return MCIERR_BAD_INTEGER;
                }
                p.hWnd = static_cast<HWND>(h);
            } else if (c.take("state")) {
                c.flags |= MCI_ANIM_WINDOW_STATE;
                if (c.take("show")) {
                    p.nCmdShow = SW_SHOW;
                } else if (c.take("hide")) {
                    p.nCmdShow = SW_HIDE;
                } else {
                    return MCIERR_MISSING_PARAMETER;
                }
            } else if (c.take("text")) {
                if (c.done()) {
                    return MCIERR_MISSING_STRING_ARGUMENT;
                }
                text = c.words[c.at++];
                p.lpstrText = text.c_str();
                c.flags |= MCI_ANIM_WINDOW_TEXT;
            } else {
                return MCIERR_UNRECOGNIZED_KEYWORD;
            }
        }
        return send_command(id, MCI_WINDOW, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
    }
    // The verb is checked this late, so an unknown verb on a device that is not open still opens
    // and closes that device before this error is returned.
    return MCIERR_UNRECOGNIZED_COMMAND;
}

// Splits the text, takes wait and notify out, and then goes one of three ways: open builds its own
// block, "close all" goes straight to all devices, and the rest goes to run with an id that is
// looked up or opened for the purpose. The result is an MCI error code, 0 on success.
DWORD execute(const std::string& text, HWND callback, std::string* answer) {
    std::vector<std::string> words;
    if (!tokenize(text, &words)) {
        return MCIERR_NO_CLOSING_QUOTE;
    }
    if (words.empty()) {
        return MCIERR_MISSING_COMMAND_STRING;
    }
    std::string verb = lower(words[0]);
    // The count is tested before the verb is looked at, so a lone word gets
    // MCIERR_MISSING_DEVICE_NAME whatever it is.
    if (words.size() < 2) {
        return MCIERR_MISSING_DEVICE_NAME;
    }
    std::string name = words[1];
    Command c;
    // "wait" and "notify" may stand anywhere after the device name.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string w = lower(words[i]);
        if (w == "wait") {
            c.flags |= MCI_WAIT;
        } else if (w == "notify") {
            c.flags |= MCI_NOTIFY;
        } else {
            c.words.push_back(words[i]);
        }
    }
    // With no window to tell, notify is dropped quietly. This must precede the auto-open check
    // below, which would otherwise refuse such a command with MCIERR_NOTIFY_ON_AUTO_OPEN.
    if (!callback) {
        c.flags &= ~MCI_NOTIFY;
    }

    // Handled before the lookup, because its name stands for something yet to be opened. The
    // strings type, alias and name outlive the send_command call that reads pointers into them.
    if (verb == "open") {
        MCI_OPEN_PARMS p{callback, 0, 0, nullptr, nullptr, nullptr};
        std::string type, alias;
        bool has_type = false;
        while (!c.done()) {
            if (c.take("type")) {
                if (c.done()) {
                    return MCIERR_MISSING_STRING_ARGUMENT;
                }
                type = c.words[c.at++];
                has_type = true;
            } else if (c.take("alias")) {
                if (c.done()) {
                    return MCIERR_MISSING_STRING_ARGUMENT;
                }
                alias = c.words[c.at++];
                c.flags |= MCI_OPEN_ALIAS;
            } else if (c.take("shareable")) {
                c.flags |= MCI_OPEN_SHAREABLE;
            } else {
                return MCIERR_UNRECOGNIZED_KEYWORD;
            }
        }
        // With an explicit type the name is the element, whatever it looks like. Otherwise its
        // spelling decides: "open waveaudio" sends a type alone, "open clip.avi" an element alone.
        if (has_type) {
            p.lpstrDeviceType = type.c_str();
            p.lpstrElementName = name.c_str();
            c.flags |= MCI_OPEN_TYPE | MCI_OPEN_ELEMENT;
        } else if (!looks_like_file(name)) {
            p.lpstrDeviceType = name.c_str();
            c.flags |= MCI_OPEN_TYPE;
        } else {
            p.lpstrElementName = name.c_str();
            c.flags |= MCI_OPEN_ELEMENT;
        }
        p.lpstrAlias = alias.c_str();
        DWORD rc = send_command(0, MCI_OPEN, c.flags, reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc == 0) {
            *answer = std::to_string(p.wDeviceID);
        }
        return rc;
    }

    // No parameter block is passed, so there is no callback field for a notification and
    // MCI_NOTIFY has to be cleared.
    if (verb == "close" && lower(name) == "all") {
        return send_command(MCI_ALL_DEVICE_ID, MCI_CLOSE, c.flags & ~MCI_NOTIFY, 0, false);
    }

    UINT id = find_device(name);
    bool auto_open = false;
    if (!id) {
        // Not open: open it for this one command.
        if (verb == "close") {
            return MCIERR_INVALID_DEVICE_NAME;
        }
        // The device is closed as soon as the command returns, so a later notification could not
        // belong to an open device.
        if (c.flags & MCI_NOTIFY) {
            return MCIERR_NOTIFY_ON_AUTO_OPEN;
        }
        MCI_OPEN_PARMS p{0, 0, 0, nullptr, nullptr, nullptr};
        // The open waits, since the id is used for the real command right after it.
        DWORD flags = MCI_WAIT;
        if (looks_like_file(name)) {
            p.lpstrElementName = name.c_str();
            flags |= MCI_OPEN_ELEMENT;
        } else if (installed(name)) {
            p.lpstrDeviceType = name.c_str();
            flags |= MCI_OPEN_TYPE;
        } else {
            return MCIERR_INVALID_DEVICE_NAME;
        }
        DWORD rc = send_command(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&p), false);
        if (rc != 0) {
            return rc;
        }
        id = p.wDeviceID;
        auto_open = true;
    }
    DWORD rc = run(verb, id, c, callback, answer);
    // The close runs whether run succeeded or not, so a mistyped keyword leaves no device open.
    // Its own result is ignored and the caller gets the result of the command.
    if (auto_open && verb != "close") {
        send_command(id, MCI_CLOSE, MCI_WAIT, 0, false);
    }
    return rc;
}

} // namespace

} // namespace media

// A null command is treated as an empty one and ends in MCIERR_MISSING_COMMAND_STRING. The return
// buffer is optional; when one is given it is terminated on failure too, and then holds an empty
// string.
DWORD mciSendString(LPCSTR lpstrCommand, LPSTR lpstrReturnString, UINT uReturnLength,
                    HWND hwndCallback) {
    std::string text = lpstrCommand ? lpstrCommand : "";
    std::string answer;
    DWORD rc = media::execute(text, hwndCallback, &answer);
    // The length test also keeps uReturnLength - 1 from wrapping round at 0.
    if (lpstrReturnString && uReturnLength > 0) {
        // One byte is kept for the terminator: "playing" with a length of 5 gives "play" and
        // MCIERR_PARAM_OVERFLOW, while 8 holds it whole. By then the command has been carried out,
        // so an open that overflows has still opened its device.
        size_t n = std::min<size_t>(answer.size(), uReturnLength - 1);
        std::memcpy(lpstrReturnString, answer.data(), n);
        lpstrReturnString[n] = '\0';
        if (rc == 0 && n < answer.size()) {
            rc = MCIERR_PARAM_OVERFLOW;
        }
    }
    if (host::tracing()) {
        host::TraceLine("mci").str("string", text).num("result", rc);
    }
    return rc;
}
