// mciGetClipLength: a clip's playing time for the editor's description of it, read from
// the file without opening a device.
#include "host/host.h"
#include "kernel/drives.h"
#include "media/decoder.h"
#include "mmsystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

struct Known {
    int64_t mtime = 0;
    int64_t size = 0;
    DWORD length = 0;
};

// Lengths already read, by host path; a file changed since is read again.
std::map<std::string, Known>& known() {
    static std::map<std::string, Known> m;
    return m;
}

} // namespace

DWORD mciGetClipLength(LPCSTR lpszClip) {
    std::string full;
    if (lpszClip == nullptr || !kernel::full_dos_path(lpszClip, &full)) {
        return 0;
    }
    const auto r = kernel::resolve(full);
    struct stat st;
    if (!r || !r->exists || r->is_dir || ::stat(r->host.c_str(), &st) != 0) {
        return 0;
    }
    Known& k = known()[r->host];
    if (k.mtime == st.st_mtime && k.size == st.st_size && k.length != 0) {
        return k.length;
    }
    const auto decoder = media::Decoder::open(r->host, nullptr);
    const int64_t ms = decoder ? decoder->duration_ms() : 0;
    k = Known{st.st_mtime, st.st_size, static_cast<DWORD>(std::min<int64_t>(ms, 0xFFFFFFFF))};
    return k.length;
}
