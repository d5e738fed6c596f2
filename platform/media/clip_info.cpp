// mciGetClipLength: a clip's playing time for the editor's description of it, read from
// the file without opening a device.
#include "media/decoder.h"
#include "media/device.h"
#include "mmsystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

namespace {

struct Known {
    int64_t mtime = 0;
    int64_t size = 0;
    DWORD length = 0;
};

// Lengths already read, by file (device and inode); a file changed since is read again.
std::map<std::pair<dev_t, ino_t>, Known>& known() {
    static std::map<std::pair<dev_t, ino_t>, Known> m;
    return m;
}

} // namespace

DWORD mciGetClipLength(LPCSTR lpszClip) {
    // Opened as a device opens its element: below the drive's folder, so that no link
    // leads the lookup out of the drive.
    media::MediaFile file;
    struct stat st;
    if (lpszClip == nullptr || !media::resolve_media_file(lpszClip, &file) ||
        ::stat(file.path.c_str(), &st) != 0) {
        return 0;
    }
    Known& k = known()[{st.st_dev, st.st_ino}];
    if (k.mtime == st.st_mtime && k.size == st.st_size && k.length != 0) {
        return k.length;
    }
    const auto decoder = media::Decoder::open(file.path, nullptr, file.hold);
    const int64_t ms = decoder ? decoder->duration_ms() : 0;
    k = Known{st.st_mtime, st.st_size, static_cast<DWORD>(std::min<int64_t>(ms, 0xFFFFFFFF))};
    return k.length;
}
