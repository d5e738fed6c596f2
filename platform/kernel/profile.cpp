// Initialisation files: the classic profile functions over a cache of parsed files.
//
// A file is kept as its lines, exactly as read, so that a write changes only the line
// it concerns and every other line, comment and blank keeps its place and spelling. The
// cache entry remembers the file's identity on disk (inode, size, modification time)
// and is read again when any of them changed since the last read or write.
//
// Writes change the cached lines at once and reach the disk when the program next
// waits for input (or ends, or asks for a flush): the keys that one command writes, such
// as a dialog's OK, go to the file in one replacement, so a kill leaves all of them old
// or all of them new.
#include "kernel/profile.h"

#include "kernel/drives.h"
#include "kernel/internal.h"
#include "kernel/text.h"
#include "win/kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kernel {
namespace {

struct FileStamp {
    bool exists = false;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

struct IniFile {
    FileStamp stamp;
    std::vector<std::string> lines;
    bool crlf = true;   // line ends to write: those of the file, CR LF for a new file
    bool dirty = false; // changed since it was last written
};

std::map<std::string, IniFile> g_cache;
std::set<std::string> g_dirty; // host paths of the cache entries waiting to be written
// A write refused since the last flush (its folder cannot be written): the flush that
// follows reports it, so that the command which wrote learns of it.
bool g_write_refused = false;

FileStamp stamp_of(const std::string& host_path) {
    FileStamp s;
    struct stat st;
    if (::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime_ns = mtime_ns(st);
    }
    return s;
}

bool read_host_file(const std::string& path, std::string* out) {
    // Below its drive's folder: a link changed since the path was resolved cannot lead out.
    int fd = open_host(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    out->clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        out->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_view(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The text of a line as the C-string API sees it: up to a stray zero byte.
std::string_view text_of(std::string_view line) {
    return line.substr(0, line.find('\0'));
}

// The section name of a header line "[name]", or nullopt for any other line.
std::optional<std::string_view> section_of(std::string_view line) {
    std::string_view t = trim_view(text_of(line));
    if (t.empty() || t[0] != '[') {
        return std::nullopt;
    }
    t.remove_prefix(1);
    size_t close = t.find(']');
    if (close != std::string_view::npos) {
        t = t.substr(0, close);
    }
    return trim_view(t);
}

// The key of a "key=value" line (not a comment), or nullopt.
std::optional<std::string_view> key_of(std::string_view line) {
    std::string_view t = trim_view(text_of(line));
    if (t.empty() || t[0] == ';' || t[0] == '[') {
        return std::nullopt;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view k = trim_view(t.substr(0, eq));
    if (k.empty()) {
        return std::nullopt;
    }
    return k;
}

std::string value_of(std::string_view line) {
    line = text_of(line);
    std::string_view v = trim_view(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

IniFile& load(const std::string& host_path) {
    FileStamp now = stamp_of(host_path);
    auto it = g_cache.find(host_path);
    if (it != g_cache.end() && (it->second.dirty || it->second.stamp == now)) {
        return it->second;
    }
    IniFile& f = g_cache[host_path];
    f = IniFile{};
    f.stamp = now;
    std::string text;
    if (now.exists && read_host_file(host_path, &text)) {
        if (size_t eof = text.find('\x1A'); eof != std::string::npos) {
            text.resize(eof); // the DOS end-of-file mark
        }
        size_t first_nl = text.find('\n');
        f.crlf = first_nl == std::string::npos || (first_nl > 0 && text[first_nl - 1] == '\r');
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            size_t end = nl == std::string::npos ? text.size() : nl;
            std::string line = text.substr(pos, end - pos);
            // Every CR before the LF belongs to the line end: a line kept with a CR of its
            // own would lose it when written back, and read differently after.
            while (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            f.lines.push_back(std::move(line));
            pos = end + 1;
        }
    }
    return f;
}

// [begin, end) of the body of the first section named `name`; begin is the header line.
bool find_section(const IniFile& f, std::string_view name, size_t* begin, size_t* end) {
    for (size_t i = 0; i < f.lines.size(); ++i) {
        auto s = section_of(f.lines[i]);
        if (s && iequals(*s, name)) {
            size_t j = i + 1;
            while (j < f.lines.size() && !section_of(f.lines[j])) {
                ++j;
            }
            *begin = i;
            *end = j;
            return true;
        }
    }
    return false;
}

long find_key(const IniFile& f, size_t begin, size_t end, std::string_view key) {
    for (size_t i = begin + 1; i < end; ++i) {
        auto k = key_of(f.lines[i]);
        if (k && iequals(*k, key)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

bool write_out(const std::string& host_path, IniFile& f) {
    std::string text;
    const char* eol = f.crlf ? "\r\n" : "\n";
    for (const std::string& line : f.lines) {
        text += line;
        text += eol;
    }
    f.dirty = false;
    if (!write_file_atomically(host_path, text)) {
        g_cache.erase(host_path);
        return false;
    }
    f.stamp = stamp_of(host_path);
    return true;
}

bool save(const std::string& host_path, IniFile& f) {
    // The write itself comes later; a folder it can never go to fails it now.
    const size_t slash = host_path.rfind('/');
    if (::access(slash == std::string::npos ? "." : host_path.substr(0, slash).c_str(), W_OK) !=
        0) {
        g_cache.erase(host_path);
        g_write_refused = true;
        return false;
    }
    f.dirty = true;
    g_dirty.insert(host_path);
    host::add_idle_hook([] { flush_profiles(); });
    return true;
}

// Copies a zero-separated list ("a\0b\0") with its final zero, cut the classic way: when
// it does not fit, the buffer ends with two zeros and the result is cbBuffer - 2.
INT copy_list(const std::string& list, LPSTR buffer, INT cb) {
    if (!buffer || cb <= 0) {
        return 0;
    }
    size_t size = static_cast<size_t>(cb);
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        if (list.empty() && size > 1) {
            buffer[1] = 0;
        }
        return static_cast<INT>(list.empty() ? 0 : list.size() - 1);
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return static_cast<INT>(size - 2);
}

INT copy_string(std::string_view s, LPSTR buffer, INT cb) {
    if (!buffer || cb <= 0) {
        return 0;
    }
    size_t n = std::min(s.size(), static_cast<size_t>(cb) - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return static_cast<INT>(n);
}

} // namespace

std::optional<std::string> profile_dos_path(std::string_view file) {
    if (file.find_first_of("\\/:") == std::string_view::npos) {
        std::string p = "C:\\WINDOWS\\";
        p += file;
        return p;
    }
    std::string full;
    if (!full_dos_path(file, &full)) {
        return std::nullopt;
    }
    return full;
}

namespace {

// Where a profile name led last time, kept while the folder holding the file stays as it
// was (same folder, same modification time), so that a settings read costs two stats
// instead of a walk down the drive.
struct Where {
    std::string host;
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtime_ns = 0;
};
std::map<std::string, Where> g_where;

// A folder changed this recently may change again within its timestamp's granularity.
constexpr int64_t kSettleNs = 2'000'000'000;

std::optional<std::string> profile_host_path(LPCSTR file) {
    auto dos = profile_dos_path(file ? file : "WIN.INI");
    if (!dos) {
        return std::nullopt;
    }
    const std::string key = upper(*dos);
    struct stat st;
    if (auto it = g_where.find(key); it != g_where.end()) {
        const Where& w = it->second;
        if (::stat(w.folder.c_str(), &st) == 0 && st.st_dev == w.dev && st.st_ino == w.ino &&
            mtime_ns(st) == w.mtime_ns) {
            return w.host;
        }
        g_where.erase(it);
    }
    auto r = resolve(*dos);
    if (!r || r->is_dir) {
        return std::nullopt;
    }
    const size_t slash = r->host.rfind('/');
    Where w{r->host, slash == std::string::npos ? "." : r->host.substr(0, slash)};
    if (r->exists && ::stat(w.folder.c_str(), &st) == 0) {
        w.dev = st.st_dev;
        w.ino = st.st_ino;
        w.mtime_ns = mtime_ns(st);
        if (host::file_clock_ns() - w.mtime_ns >= kSettleNs) {
            g_where[key] = std::move(w);
        }
    }
    return r->host;
}

} // namespace

std::optional<std::string> read_profile(std::string_view section, std::string_view key,
                                        std::string_view file) {
    auto host_path = profile_host_path(std::string(file).c_str());
    if (!host_path) {
        return std::nullopt;
    }
    IniFile& f = load(*host_path);
    size_t b, e;
    if (!find_section(f, section, &b, &e)) {
        return std::nullopt;
    }
    long k = find_key(f, b, e, key);
    if (k < 0) {
        return std::nullopt;
    }
    return value_of(f.lines[k]);
}

void reset_profiles() {
    flush_profiles();
    g_cache.clear();
    g_where.clear();
}

void forget_profile_paths() {
    g_where.clear();
}

bool flush_profiles() {
    bool ok = !g_write_refused;
    g_write_refused = false;
    while (!g_dirty.empty()) {
        const std::string path = *g_dirty.begin();
        g_dirty.erase(g_dirty.begin());
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.dirty) {
            ok = write_out(path, it->second) && ok;
        }
    }
    return ok;
}

bool write_profile(const char* section, const char* key, const char* value, const char* file,
                   std::string_view traced_name, bool traced) {
    if (!section) {
        // All three null: flush the cache (every file is already on disk).
        if (!key && !value) {
            const bool ok = flush_profiles();
            g_cache.clear();
            return ok;
        }
        return false;
    }
    if (traced) {
        host::TraceLine t("profile");
        t.str("file", traced_name).str("section", section);
        key ? t.str("key", key) : t.null("key");
        value&& key ? t.str("value", value) : t.null("value");
    }
    auto host_path = profile_host_path(file);
    if (!host_path) {
        return false;
    }
    IniFile& f = load(*host_path);
    size_t b = 0, e = 0;
    bool have_section = find_section(f, section, &b, &e);
    if (!key) {
        if (!have_section) {
            return true;
        }
        // Keep the blank lines that end the section, so the sections around it stay
        // apart, unless it is the first section.
        size_t cut = e;
        while (cut > b + 1 && trim_view(f.lines[cut - 1]).empty()) {
            --cut;
        }
        if (b == 0) {
            cut = e;
        }
        f.lines.erase(f.lines.begin() + static_cast<long>(b),
                      f.lines.begin() + static_cast<long>(cut));
        return save(*host_path, f);
    }
    long k = have_section ? find_key(f, b, e, key) : -1;
    if (!value) {
        if (k < 0) {
            return true;
        }
        f.lines.erase(f.lines.begin() + k);
        return save(*host_path, f);
    }
    std::string line = std::string(key) + "=" + value;
    if (k >= 0) {
        if (f.lines[k] == line) {
            return true;
        }
        f.lines[k] = line;
    } else if (have_section) {
        size_t at = e;
        while (at > b + 1 && trim_view(f.lines[at - 1]).empty()) {
            --at;
        }
        f.lines.insert(f.lines.begin() + static_cast<long>(at), line);
    } else {
        if (!f.lines.empty() && !trim_view(f.lines.back()).empty()) {
            f.lines.emplace_back();
        }
        f.lines.push_back("[" + std::string(section) + "]");
        f.lines.push_back(line);
    }
    return save(*host_path, f);
}

} // namespace kernel

INT GetPrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR def, LPSTR buffer, INT cb,
                            LPCSTR file) {
    using namespace kernel;
    auto host_path = profile_host_path(file);
    IniFile* f = host_path ? &load(*host_path) : nullptr;
    if (!section) {
        std::string list;
        if (f) {
            for (const std::string& line : f->lines) {
                if (auto s = section_of(line)) {
                    list.append(s->data(), s->size());
                    list += '\0';
                }
            }
        }
        return copy_list(list, buffer, cb);
    }
    size_t b = 0, e = 0;
    bool have_section = f && find_section(*f, section, &b, &e);
    if (!entry) {
        std::string list;
        for (size_t i = b + 1; have_section && i < e; ++i) {
            if (auto k = key_of(f->lines[i])) {
                list.append(k->data(), k->size());
                list += '\0';
            }
        }
        return copy_list(list, buffer, cb);
    }
    long k = have_section ? find_key(*f, b, e, entry) : -1;
    if (k >= 0) {
        return copy_string(value_of(f->lines[k]), buffer, cb);
    }
    std::string_view d = def ? def : "";
    while (!d.empty() && is_blank(d.back())) {
        d.remove_suffix(1);
    }
    return copy_string(d, buffer, cb);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR entry, INT nDefault, LPCSTR file) {
    if (!section || !entry) {
        return static_cast<UINT>(nDefault);
    }
    auto v = kernel::read_profile(section, entry, file ? file : "WIN.INI");
    if (!v) {
        return static_cast<UINT>(nDefault);
    }
    size_t i = 0;
    while (i < v->size() && kernel::is_blank((*v)[i])) {
        ++i;
    }
    UINT result = 0;
    for (; i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9'; ++i) {
        result = static_cast<UINT>(result * 10 + ((*v)[i] - '0'));
    }
    return result;
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR value, LPCSTR file) {
    if (!file) {
        return FALSE;
    }
    return kernel::write_profile(section, entry, value, file, file) ? TRUE : FALSE;
}

INT GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def, LPSTR buffer, INT cb) {
    return GetPrivateProfileString(section, entry, def, buffer, cb, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR entry, INT nDefault) {
    return GetPrivateProfileInt(section, entry, nDefault, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    return kernel::write_profile(section, entry, value, "WIN.INI", "WIN.INI") ? TRUE : FALSE;
}
