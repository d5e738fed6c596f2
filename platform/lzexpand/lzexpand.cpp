// File expansion: LZOpenFile, LZCopy, LZInit, LZRead, LZClose. Compressed files are
// expanded by libmspack's SZDD decompressor through an mspack_system whose "files" are
// the kernel's open HFILEs (or a memory buffer for LZInit), so the data never leaves the
// virtual drives.
#include "lzexpand.h"

#include <mspack.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Expands compressed files for the LZ calls and passes plain ones through. LZCopy and LZInit look
// for this signature at the source's current position; on a match, expand hands mspack two Stream
// pointers in place of file names, and the sys_ callbacks turn its reads and writes into kernel
// file calls or appends to memory. LZInit stores the result in g_expanded under a handle of its
// own, from which LZRead and LZCopy take bytes until LZClose drops it. An uncompressed file keeps
// its kernel handle throughout.
constexpr unsigned char kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
// _lread/_lwrite report failure as 0xFFFF, so one transfer stays below it.
constexpr int kMaxTransfer = 0x8000;
// Handles LZInit gives for expanded files start here, above any kernel HFILE.
constexpr HFILE kFirstLzHandle = 400;
constexpr HFILE kLastLzHandle = 0x7FFF;
// LZInit keeps the expanded data in memory; more than this is refused.
constexpr size_t kMaxExpanded = 64u << 20;

// What an mspack "file name" points at: an open HFILE whose data starts at `base`, or a
// growable memory buffer.
struct Stream {
    HFILE hf = HFILE_ERROR;
    // Lets mspack count from 0 wherever the data starts: sys_seek adds it and sys_tell subtracts
    // it, so with base 100 a seek to 14 goes to file position 114.
    LONG base = 0;
    std::vector<unsigned char>* memory = nullptr;
    size_t limit = 0; // memory streams: most bytes accepted
};

struct OpenStream : mspack_file {
    Stream* stream;
    size_t pos = 0; // memory streams only
};

mspack_file* sys_open(mspack_system*, const char* filename, int mode) {
    // The name is our Stream, passed through mspack untouched.
    auto* stream = const_cast<Stream*>(reinterpret_cast<const Stream*>(filename));
    if (stream == nullptr) {
        return nullptr;
    }
    auto* f = new OpenStream;
    f->stream = stream;
    // Only an input is moved to its base. An output keeps its current position, so the expanded
    // data lands where the destination stood.
    if (stream->hf != HFILE_ERROR && mode == MSPACK_SYS_OPEN_READ) {
        if (_llseek(stream->hf, stream->base, 0) < 0) {
            delete f;
            return nullptr;
        }
    }
    return f;
}

// Frees the wrapper but leaves the HFILE open: it belongs to the caller, and LZCopy still asks the
// destination for its position after the expansion.
void sys_close(mspack_file* file) {
    delete static_cast<OpenStream*>(file);
}

int sys_read(mspack_file* file, void* buffer, int bytes) {
    auto* f = static_cast<OpenStream*>(file);
    if (bytes < 0) {
        return -1;
    }
    if (f->stream->memory != nullptr) {
        return -1; // memory streams are outputs only
    }
    int done = 0;
    while (done < bytes) {
        // Large requests go in pieces: 70000 bytes become reads of 32768, 32768 and 4464. A piece
        // that comes back short is the end of the file, and the count so far is returned.
        const int want = std::min(bytes - done, kMaxTransfer);
        const UINT got =
            _lread(f->stream->hf, static_cast<char*>(buffer) + done, static_cast<UINT>(want));
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            return -1;
        }
        done += got;
        if (static_cast<int>(got) < want) {
            break;
        }
    }
    return done;
}

int sys_write(mspack_file* file, void* buffer, int bytes) {
    auto* f = static_cast<OpenStream*>(file);
    if (bytes < 0) {
        return -1;
    }
    if (std::vector<unsigned char>* mem = f->stream->memory) {
        // A block that would pass the limit is refused whole, which makes the expansion fail
        // instead of growing further.
        if (mem->size() + static_cast<size_t>(bytes) > f->stream->limit) {
            return -1;
        }
        const auto* p = static_cast<const unsigned char*>(buffer);
        mem->insert(mem->end(), p, p + bytes);
        return bytes;
    }
    int done = 0;
    while (done < bytes) {
        const int want = std::min(bytes - done, kMaxTransfer);
        const UINT put = _lwrite(f->stream->hf, static_cast<const char*>(buffer) + done,
                                 static_cast<UINT>(want));
        // A short write counts as a failure too, so a full disk is not taken for success.
        if (put == static_cast<UINT>(HFILE_ERROR) || static_cast<int>(put) < want) {
            return -1;
        }
        done += want;
    }
    return done;
}

int sys_seek(mspack_file* file, off_t offset, int mode) {
    auto* f = static_cast<OpenStream*>(file);
    if (f->stream->memory != nullptr) {
        return -1;
    }
    LONG target = 0;
    INT origin = 0;
    switch (mode) {
    case MSPACK_SYS_SEEK_START:
        target = static_cast<LONG>(f->stream->base + offset);
        origin = 0;
        break;
    case MSPACK_SYS_SEEK_CUR:
        target = static_cast<LONG>(offset);
        origin = 1;
        break;
    case MSPACK_SYS_SEEK_END:
        target = static_cast<LONG>(offset);
        origin = 2;
        break;
    default:
        return -1;
    }
    return _llseek(f->stream->hf, target, origin) < 0 ? -1 : 0;
}

off_t sys_tell(mspack_file* file) {
    auto* f = static_cast<OpenStream*>(file);
    if (f->stream->memory != nullptr) {
        // Memory is only appended to, so its size is also the write position.
        return static_cast<off_t>(f->stream->memory->size());
    }
    const LONG pos = _llseek(f->stream->hf, 0, 1);
    return pos < 0 ? -1 : static_cast<off_t>(pos - f->stream->base);
}

void sys_message(mspack_file*, const char*, ...) {}
void* sys_alloc(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}
void sys_free(void* ptr) {
    std::free(ptr);
}
// mspack names the source first, the reverse of memmove's order.
void sys_copy(void* src, void* dest, size_t bytes) {
    std::memmove(dest, src, bytes);
}

// Filled by position, so the entries must follow the order of mspack_system's members; the library
// requires the last one to be null.
mspack_system g_system = {sys_open,    sys_close, sys_read, sys_write, sys_seek, sys_tell,
                          sys_message, sys_alloc, sys_free, sys_copy,  nullptr};

// True when the file at its current position starts with the SZDD signature. The
// position is left where it was.
bool is_compressed(HFILE hf, LONG base) {
    unsigned char head[8] = {};
    const UINT got = _lread(hf, head, sizeof head);
    _llseek(hf, base, 0);
    // A file with fewer than 8 bytes left, or one that can't be read, counts as not compressed;
    // the plain path then copies it or meets the read error itself.
    return got == sizeof head && std::memcmp(head, kSzddMagic, sizeof head) == 0;
}

// Expands the SZDD data of `in` into `out`. Returns an mspack error code.
int expand(Stream* in, Stream* out) {
    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(&g_system);
    if (szdd == nullptr) {
        return MSPACK_ERR_NOMEMORY;
    }
    const int err = szdd->decompress(szdd, reinterpret_cast<const char*>(in),
                                     reinterpret_cast<const char*>(out));
    mspack_destroy_szdd_decompressor(szdd);
    return err;
}

// The result of one LZInit. source is kept so that LZClose can close it, and pos never passes
// data.size(), which keeps the subtractions in LZRead and LZCopy from wrapping.
struct Expanded {
    HFILE source = HFILE_ERROR;
    std::vector<unsigned char> data;
    size_t pos = 0;
};

// Guards g_expanded and the read positions inside it.
std::mutex g_mutex;
std::unordered_map<HFILE, Expanded> g_expanded;

bool is_lz_handle(HFILE hf) {
    return hf >= kFirstLzHandle && hf <= kLastLzHandle;
}

} // namespace

HFILE LZOpenFile(LPSTR lpszFile, LPOFSTRUCT lpOf, UINT wStyle) {
    OFSTRUCT local{};
    OFSTRUCT* of = lpOf ? lpOf : &local;
    HFILE hf = OpenFile(lpszFile, of, wStyle);
    // Only a plain open for reading may fall back to the compressed copy; creating, deleting or
    // writing under the other name would touch a file the caller did not ask for.
    const bool reading = (wStyle & (OF_CREATE | OF_DELETE | OF_PARSE | OF_EXIST | 0x0003)) == 0;
    if (hf == HFILE_ERROR && reading && lpszFile != nullptr) {
        // The compression tool's own name for a compressed copy: SURF.AVI -> SURF.AV_.
        std::string name = lpszFile;
        const size_t slash = name.find_last_of("\\/:");
        const size_t dot = name.find_last_of('.');
        // The dot must belong to the file name and have something after it: "C:\DATA.V1\SURF" and
        // "README." get no second try.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
            dot + 1 < name.size()) {
            name.back() = '_';
            // A separate structure, so that a failed second try leaves the caller with the outcome
            // of the first.
            OFSTRUCT second{};
            const HFILE alt = OpenFile(name.c_str(), &second, wStyle);
            if (alt != HFILE_ERROR) {
                *of = second;
                hf = alt;
            }
        }
    }
    return hf;
}

// Copies from the source's current position to the destination's, and returns the bytes written or
// a negative LZERROR code. Neither handle is closed.
LONG LZCopy(HFILE hfSource, HFILE hfDest) {
    if (is_lz_handle(hfSource)) {
        // An LZInit handle: its data is already expanded.
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_expanded.find(hfSource);
        if (it == g_expanded.end()) {
            return LZERROR_BADINHANDLE;
        }
        Expanded& e = it->second;
        LONG total = 0;
        while (e.pos < e.data.size()) {
            const UINT n = static_cast<UINT>(std::min<size_t>(e.data.size() - e.pos, kMaxTransfer));
            const UINT put = _lwrite(hfDest, e.data.data() + e.pos, n);
            // pos has not moved yet, so it still marks the start of the block that failed.
            if (put != n) {
                return LZERROR_WRITE;
            }
            e.pos += n;
            total += n;
        }
        return total;
    }

    const LONG base = _llseek(hfSource, 0, 1);
    if (base < 0) {
        return LZERROR_BADINHANDLE;
    }
    if (_llseek(hfDest, 0, 1) < 0) {
        return LZERROR_BADOUTHANDLE;
    }
    if (is_compressed(hfSource, base)) {
        Stream in{hfSource, base, nullptr, 0};
        // The expanded size is taken as the distance the destination moved: from 500 to 2500 is
        // 2000 bytes, whatever stood before.
        const LONG outStart = _llseek(hfDest, 0, 1);
        Stream out{hfDest, outStart, nullptr, 0};
        switch (expand(&in, &out)) {
        case MSPACK_ERR_OK:
            return _llseek(hfDest, 0, 1) - outStart;
        case MSPACK_ERR_WRITE:
            return LZERROR_WRITE;
        case MSPACK_ERR_NOMEMORY:
            return LZERROR_GLOBALLOC;
        default:
            return LZERROR_READ;
        }
    }

    // Not compressed: copy as it stands.
    std::vector<char> buffer(kMaxTransfer);
    LONG total = 0;
    for (;;) {
        const UINT got = _lread(hfSource, buffer.data(), kMaxTransfer);
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            return LZERROR_READ;
        }
        if (got == 0) {
            return total;
        }
        const UINT put = _lwrite(hfDest, buffer.data(), got);
        if (put != got) {
            return LZERROR_WRITE;
        }
        total += got;
    }
}

HFILE LZInit(HFILE hfSource) {
    const LONG base = _llseek(hfSource, 0, 1);
    if (base < 0) {
        return LZERROR_BADINHANDLE;
    }
    if (!is_compressed(hfSource, base)) {
        // Below kFirstLzHandle, so LZRead and LZClose treat it as an ordinary file.
        return hfSource; // read straight from the file
    }
    Expanded e;
    e.source = hfSource;
    Stream in{hfSource, base, nullptr, 0};
    Stream out{HFILE_ERROR, 0, &e.data, kMaxExpanded};
    const int err = expand(&in, &out);
    if (err == MSPACK_ERR_NOMEMORY || (err == MSPACK_ERR_WRITE && e.data.size() >= kMaxExpanded)) {
        return LZERROR_GLOBALLOC;
    }
    if (err != MSPACK_ERR_OK) {
        return LZERROR_UNKNOWNALG;
    }
    // Taken only after the expansion, so a long one does not hold up readers of other handles. The
    // search gives the lowest free number, so closed handles are used again.
    std::lock_guard<std::mutex> lock(g_mutex);
    for (HFILE h = kFirstLzHandle; h <= kLastLzHandle; ++h) {
        if (g_expanded.find(h) == g_expanded.end()) {
            g_expanded.emplace(h, std::move(e));
            return h;
        }
    }
    return LZERROR_GLOBALLOC;
}

INT LZRead(HFILE hf, LPVOID lpBuffer, INT cbRead) {
    if (cbRead < 0) {
        return LZERROR_BADVALUE;
    }
    if (!is_lz_handle(hf)) {
        const UINT got = _lread(hf, lpBuffer, static_cast<UINT>(cbRead));
        return got == static_cast<UINT>(HFILE_ERROR) ? LZERROR_READ : static_cast<INT>(got);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_expanded.find(hf);
    if (it == g_expanded.end()) {
        return LZERROR_BADINHANDLE;
    }
    Expanded& e = it->second;
    // Cut to what is left: with 10 bytes and pos 8, a request for 5 returns 2 and the next one
    // returns 0.
    const size_t n = std::min(static_cast<size_t>(cbRead), e.data.size() - e.pos);
    if (n > 0) // an empty expansion has no bytes to point at
        std::memcpy(lpBuffer, e.data.data() + e.pos, n);
    e.pos += n;
    return static_cast<INT>(n);
}

void LZClose(HFILE hf) {
    if (is_lz_handle(hf)) {
        // The source is noted and the entry erased under the lock, and the file is closed after
        // its release. A second LZClose of the same handle finds no entry and closes nothing,
        // unless LZInit has given the number out again.
        HFILE source = HFILE_ERROR;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_expanded.find(hf);
            if (it == g_expanded.end()) {
                return;
            }
            source = it->second.source;
            g_expanded.erase(it);
        }
        _lclose(source);
        return;
    }
    _lclose(hf);
}
