// libFuzzer target: arbitrary bytes as a reel file. Reading must either give a list or
// throw one of the two archive/file exceptions, never touch memory it does not own or
// leak; a list that was read must write and read back with the same clips.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/file.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "reels/ClipCopy.h"
#include "reels/Movie.h"

namespace {

// A CFile over a byte buffer, so each input is read without touching the disk.
class MemFile : public CFile {
public:
    explicit MemFile(std::vector<uint8_t> data) : m_data(std::move(data)) {}
    UINT Read(void* lpBuf, UINT nCount) override {
        const size_t n = std::min<size_t>(nCount, m_data.size() - m_pos);
        if (n != 0) {
            std::memcpy(lpBuf, m_data.data() + m_pos, n);
        }
        m_pos += n;
        return static_cast<UINT>(n);
    }
    void Write(const void* lpBuf, UINT nCount) override {
        const auto* p = static_cast<const uint8_t*>(lpBuf);
        m_data.insert(m_data.begin() + static_cast<long>(m_pos), p, p + nCount);
        m_pos += nCount;
    }
    LONG Seek(LONG lOff, UINT nFrom) override {
        const long base = nFrom == begin     ? 0
                          : nFrom == current ? static_cast<long>(m_pos)
                                             : static_cast<long>(m_data.size());
        const long to = base + lOff;
        if (to < 0 || to > static_cast<long>(m_data.size())) {
            AfxThrowFileException(CFileException::badSeek);
        }
        m_pos = static_cast<size_t>(to);
        return static_cast<LONG>(m_pos);
    }
    DWORD GetLength() const override { return static_cast<DWORD>(m_data.size()); }
    DWORD GetPosition() const override { return static_cast<DWORD>(m_pos); }
    void Close() override {}
    const std::vector<uint8_t>& data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

std::vector<std::string> paths_of(const CMovieList* list) {
    std::vector<std::string> out;
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        const CMovie* m = static_cast<const CMovie*>(list->GetNext(pos));
        out.push_back(m->m_lpszPath ? m->m_lpszPath : "");
    }
    return out;
}

int no_notice(BOOL* pbDoNotShow) {
    *pbDoNotShow = 0;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool booted = [] {
        char tmpl[] = "/tmp/vantle-reel-fuzz-XXXXXX";
        host::Options o;
        o.headless = true;
        o.data_dir = ::mkdtemp(tmpl);
        host::start(o);
        kernel::boot(o);
        SetCopyNoticeProc(no_notice);
        return true;
    }();
    (void)booted;

    MemFile in(std::vector<uint8_t>(data, data + size));
    CMovieList* list = nullptr;
    try {
        list = ReadClipList(&in);
    } catch (const CArchiveException&) {
        return 0;
    } catch (const CFileException&) {
        return 0;
    }
    // Only clips on fixed disks keep their paths when stored; keep those.
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        const POSITION here = pos;
        CMovie* m = static_cast<CMovie*>(list->GetNext(pos));
        if (m->m_lpszPath == nullptr || std::strncmp(m->m_lpszPath, "C:", 2) != 0) {
            list->RemoveAt(here);
            delete m;
        }
    }
    const std::vector<std::string> before = paths_of(list);
    MemFile out({});
    try {
        WriteClipList(&out, list);
    } catch (const CArchiveException&) {
        std::abort(); // anything read can be written
    }
    delete list;
    MemFile again(out.data());
    CMovieList* back = ReadClipList(&again);
    if (paths_of(back) != before) {
        std::abort();
    }
    delete back;
    return 0;
}
