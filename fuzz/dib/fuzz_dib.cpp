// libFuzzer target: arbitrary bytes as a .bmp file loaded by CDib and, when valid,
// drawn at its size and stretched. Nothing may be read outside the file's blocks, and a
// file must never make the loader allocate more than it holds.
#include <cstdint>
#include <fstream>
#include <string>

#include "gdi/dc.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "pictures/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string host_file;
    static HDC dc = 0;
    if (dc == 0) {
        char tmpl[] = "/tmp/vantle-dib-fuzz-XXXXXX";
        host::Options o;
        o.headless = true;
        o.data_dir = ::mkdtemp(tmpl);
        host::start(o);
        kernel::boot(o);
        host_file = o.data_dir + "/c/FUZZ.BMP";
        const host::Screen& s = host::screen();
        dc = gdi::create_screen_dc(0, 0, gdi::Region(0, 0, s.width, s.height));
    }
    {
        std::ofstream out(host_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CDib dib("C:\\FUZZ.BMP");
    if (dib.IsValid()) {
        dib.Draw(dc, 0, 0, TRUE);
        dib.StretchDraw(dc, 10, 10, 37, 23, FALSE);
        CDib copy;
        copy.CopyFrom(dib);
        copy.Draw(dc, 5, 5, FALSE);
    }
    return 0;
}
