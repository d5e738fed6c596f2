// Files dropped from a file manager: the WM_DROPFILES handle and its readers.
#include "shellapi.h"
#include "user/internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace user::detail {

namespace {

// What an HDROP's memory holds: the drop point, the count, then each host path with its
// zero.
struct DropHeader {
    POINT pt;
    BOOL in_client;
    WORD count;
};

// The number of items of a drop, and the idx-th path (copied while the block is locked);
// false when there is no such item.
bool path_at(HDROP hDrop, UINT idx, WORD* count, std::string* path) {
    const auto* h = static_cast<const DropHeader*>(GlobalLock(hDrop));
    if (h == nullptr) {
        *count = 0;
        return false;
    }
    *count = h->count;
    const char* p = reinterpret_cast<const char*>(h + 1);
    for (UINT i = 0; i < idx && i < h->count; ++i) {
        p += std::strlen(p) + 1;
    }
    const bool found = idx < h->count;
    if (found) {
        *path = p;
    }
    GlobalUnlock(hDrop);
    return found;
}

UINT copy_out(const std::string& s, LPSTR out, UINT cch) {
    if (out != nullptr && cch > 0) {
        const size_t n = std::min<size_t>(s.size(), cch - 1);
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
        return static_cast<UINT>(n);
    }
    return static_cast<UINT>(s.size());
}

} // namespace

HDROP make_drop(HWND target, POINT screen_pt, const std::string& host_path) {
    const DWORD size = static_cast<DWORD>(sizeof(DropHeader) + host_path.size() + 1);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DropHeader*>(GlobalLock(h));
    if (header == nullptr) {
        return 0;
    }
    POINT pt = screen_pt;
    ScreenToClient(target, &pt);
    RECT rc{};
    GetClientRect(target, &rc);
    header->pt = pt;
    header->in_client = PtInRect(&rc, pt);
    header->count = 1;
    std::memcpy(header + 1, host_path.c_str(), host_path.size() + 1);
    GlobalUnlock(h);
    return h;
}

} // namespace user::detail

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    const LONG ex = GetWindowLong(hWnd, GWL_EXSTYLE);
    SetWindowLong(hWnd, GWL_EXSTYLE,
                  fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

namespace {

// The count of a drop's items (iFile 0xFFFF), or its iFile-th path copied out, as the
// DOS path that names it or as the host path; 0 (and an empty out) when there is none.
UINT query_file(HDROP hDrop, UINT iFile, bool dos, LPSTR out, UINT cch) {
    WORD count = 0;
    std::string path;
    bool found = user::detail::path_at(hDrop, iFile == 0xFFFF ? 0 : iFile, &count, &path);
    if (iFile == 0xFFFF) {
        return count;
    }
    char dos_path[260] = "";
    if (found && dos) {
        found = GetDosPathOfHostPath(path.c_str(), dos_path, sizeof dos_path) != 0;
        path = dos_path;
    }
    if (!found) {
        if (out != nullptr && cch > 0) {
            out[0] = '\0';
        }
        return 0;
    }
    return user::detail::copy_out(path, out, cch);
}

} // namespace

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    return query_file(hDrop, iFile, true, lpszFile, cch);
}

UINT DragQueryHostFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    return query_file(hDrop, iFile, false, lpszFile, cch);
}

BOOL DragQueryPoint(HDROP hDrop, POINT* lppt) {
    const auto* h = static_cast<const user::detail::DropHeader*>(GlobalLock(hDrop));
    if (h == nullptr || lppt == nullptr) {
        return FALSE;
    }
    *lppt = h->pt;
    const BOOL in = h->in_client;
    GlobalUnlock(hDrop);
    return in;
}

void DragFinish(HDROP hDrop) {
    GlobalFree(hDrop);
}
