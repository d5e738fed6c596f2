// libFuzzer target: arbitrary bytes as a file that may be compressed. LZInit either
// refuses it with an error code or gives a handle whose LZRead, in pieces of any size,
// and a final LZCopy of the rest give exactly the bytes that LZCopy alone writes from
// the compressed file; a file that is not compressed reads and copies as it stands. Every handle
// closes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <lzexpand.h>

#include "host/host.h"
#include "kernel/drives.h"
#include "support/check.h"
#include "support/memdir.h"

using fuzz::check;

namespace {

std::string g_c; // host folder of drive C:

std::string read_host(const std::string& name) {
    std::ifstream in(g_c + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

HFILE open(const char* name, UINT style) {
    OFSTRUCT of{};
    return OpenFile(name, &of, style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool booted = [] {
        host::Options o;
        o.headless = true;
        o.data_dir = fuzz::memory_data_dir("lzexpand-fuzz");
        kernel::boot(o);
        g_c = o.data_dir + "/c/";
        return true;
    }();
    (void)booted;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(g_c + "FUZZ.AV_", std::ios::binary | std::ios::trunc) << input;
    const bool compressed = size >= 8 && std::memcmp(data, "SZDD\x88\xF0\x27\x33", 8) == 0;

    // LZCopy alone.
    HFILE src = open("C:\\FUZZ.AV_", OF_READ);
    HFILE dst = open("C:\\WHOLE.BIN", OF_CREATE);
    check(src != HFILE_ERROR && dst != HFILE_ERROR);
    const LONG copied = LZCopy(src, dst);
    LZClose(dst);
    LZClose(src);
    const std::string whole = read_host("WHOLE.BIN");
    check(compressed || (copied == static_cast<LONG>(size) && whole == input));
    if (copied >= 0) {
        check(static_cast<size_t>(copied) == whole.size());
    } else {
        check(copied == LZERROR_READ);
    }

    // LZInit, LZRead in pieces whose sizes the input's last byte picks, then LZCopy.
    src = open("C:\\FUZZ.AV_", OF_READ);
    check(src != HFILE_ERROR);
    const HFILE lz = LZInit(src);
    if (lz < 0) {
        check(compressed && (lz == LZERROR_UNKNOWNALG || lz == LZERROR_GLOBALLOC));
        check(copied < 0 || lz == LZERROR_GLOBALLOC);
        _lclose(src);
        return 0;
    }
    check(compressed ? lz != src : lz == src);
    const int piece = size == 0 ? 1 : 1 + data[size - 1] * 37;
    std::vector<char> buffer(static_cast<size_t>(piece));
    std::string read;
    for (int i = 0; i < 3; ++i) {
        const INT n = LZRead(lz, buffer.data(), static_cast<INT>(piece));
        check(n >= 0 && n <= piece);
        read.append(buffer.data(), static_cast<size_t>(n));
        if (n < piece) {
            break;
        }
    }
    check(LZRead(lz, buffer.data(), -1) == LZERROR_BADVALUE);
    if (!compressed) {
        // The file's own handle: LZCopy would judge the rest as a file of its own.
        LZClose(lz);
        check(input.compare(0, read.size(), read) == 0);
        return 0;
    }
    dst = open("C:\\REST.BIN", OF_CREATE);
    check(dst != HFILE_ERROR);
    const LONG rest = LZCopy(lz, dst);
    LZClose(dst);
    LZClose(lz);
    check(copied >= 0 && rest >= 0);
    check(read + read_host("REST.BIN") == whole);
    return 0;
}
