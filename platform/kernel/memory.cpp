// Global and local memory: 16-bit handles naming host heap blocks.
#include "win/kernel.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Serves the global and local memory calls from one shared heap, so a handle from either family
// works with the other. A handle is an index into a table of blocks, and freed indexes go on a
// list for reuse. A second map leads from block addresses back to handles; it must change together
// with the table, so one mutex guards both. Lock counts are only reported: they do not stop a
// block from being resized or freed.
constexpr DWORD kMaxBlock = 64u * 1024 * 1024; // larger requests fail rather than abort
// The limit counts entry 0, so the highest handle is 0xFFFE.
constexpr size_t kMaxHandles = 0xFFFF;

struct Block {
    char* data = nullptr;
    DWORD size = 0;
    UINT flags = 0;
    int locks = 0;
    bool used = false;
};

struct Heap {
    std::mutex mutex;
    std::vector<Block> blocks{1}; // entry 0 is the null handle
    std::vector<HANDLE> free_list;
    std::map<const char*, HANDLE> by_address; // start of each block -> handle
};

Heap& heap() {
    static Heap* h = new Heap; // never destroyed: blocks may be freed by static destructors
    return *h;
}

// Call with the mutex held. The pointer is good only until `blocks` grows, which may move the
// entries.
Block* lookup(Heap& h, HANDLE hg) {
    if (hg == 0 || hg >= h.blocks.size() || !h.blocks[hg].used) {
        return nullptr;
    }
    return &h.blocks[hg];
}

HANDLE allocate(UINT flags, DWORD size) {
    if (size > kMaxBlock) {
        return 0;
    }
    // A zero-byte block still gets an address of its own.
    size_t bytes = size ? size : 1;
    char* p =
        static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes));
    // Host memory is obtained before the mutex is taken, so the full-table path below has to free
    // it again.
    if (!p) {
        return 0;
    }
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    HANDLE hg;
    if (!h.free_list.empty()) {
        hg = h.free_list.back();
        h.free_list.pop_back();
    } else if (h.blocks.size() < kMaxHandles) {
        hg = static_cast<HANDLE>(h.blocks.size());
        h.blocks.emplace_back();
    } else {
        std::free(p);
        return 0;
    }
    // GMEM_ZEROINIT and GMEM_MODIFY steer a single call and are not kept with the block.
    h.blocks[hg] =
        Block{p, size, static_cast<UINT>(flags & ~(GMEM_ZEROINIT | GMEM_MODIFY)), 0, true};
    h.by_address[p] = hg;
    return hg;
}

HANDLE reallocate(HANDLE hg, DWORD size, UINT flags) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hg);
    if (!b) {
        return 0;
    }
    // With GMEM_MODIFY the size is ignored and only the discardable flag changes.
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return hg;
    }
    if (size > kMaxBlock) {
        return 0;
    }
    char* p = static_cast<char*>(std::realloc(b->data, size ? size : 1));
    // A failed realloc leaves the old block intact, so the handle stays valid with its former
    // size.
    if (!p) {
        return 0;
    }
    // Only the added part is cleared: growing from 10 to 16 bytes zeroes bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) && size > b->size) {
        std::memset(p + b->size, 0, size - b->size);
    }
    // Erase before insert: realloc may return the same address, and the other order would delete
    // the new entry.
    h.by_address.erase(b->data);
    h.by_address[p] = hg;
    b->data = p;
    b->size = size;
    return hg;
}

// Returns 0 on success and the handle itself when it names no block.
HANDLE release(HANDLE hg) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hg);
    if (!b) {
        return hg;
    }
    h.by_address.erase(b->data);
    std::free(b->data);
    *b = Block{};
    h.free_list.push_back(hg);
    return 0;
}

void* lock_block(HANDLE hg) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hg);
    if (!b) {
        return nullptr;
    }
    // Stops at 255, the most that the lock-count bits returned by GlobalFlags can show.
    if (b->locks < 0xFF) {
        ++b->locks;
    }
    return b->data;
}

BOOL unlock_block(HANDLE hg) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hg);
    if (!b) {
        return FALSE;
    }
    if (b->locks > 0) {
        --b->locks;
    }
    // TRUE while locks remain: after two locks the first unlock gives TRUE, the second FALSE. An
    // unknown handle gives FALSE too.
    return b->locks > 0 ? TRUE : FALSE;
}

DWORD block_size(HANDLE hg) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hg);
    return b ? b->size : 0;
}

HANDLE handle_of(const void* p) {
    if (!p) {
        return 0;
    }
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    const char* c = static_cast<const char*>(p);
    // Finds the first block starting after `c`; only the one before it can contain `c`. With a
    // 16-byte block at 1000, address 1010 finds it, while 1016 fails the end test below.
    auto it = h.by_address.upper_bound(c);
    if (it == h.by_address.begin()) {
        return 0;
    }
    --it;
    const Block& b = h.blocks[it->second];
    if (c >= it->first + (b.size ? b.size : 1)) {
        return 0;
    }
    return it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    return allocate(fuAlloc, cbAlloc);
}
HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cb, UINT fuAlloc) {
    return reallocate(hglb, cb, fuAlloc);
}
HGLOBAL GlobalFree(HGLOBAL hglb) {
    return release(hglb);
}
LPVOID GlobalLock(HGLOBAL hglb) {
    return lock_block(hglb);
}
BOOL GlobalUnlock(HGLOBAL hglb) {
    return unlock_block(hglb);
}
DWORD GlobalSize(HGLOBAL hglb) {
    return block_size(hglb);
}
HGLOBAL GlobalHandle(LPCVOID lpvMem) {
    return handle_of(lpvMem);
}
DWORD GlobalCompact(DWORD) {
    // The largest request allocate accepts, not a measure of free memory.
    return kMaxBlock;
}

UINT GlobalFlags(HGLOBAL hglb) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    Block* b = lookup(h, hglb);
    if (!b) {
        return 0;
    }
    return static_cast<UINT>((b->flags & GMEM_DISCARDABLE) | (b->locks & GMEM_LOCKCOUNT));
}

void hmemcpy(void* lpvDest, const void* lpvSource, LONG cbCopy) {
    // Zero and negative counts copy nothing; memmove lets the two ranges overlap.
    if (cbCopy > 0) {
        std::memmove(lpvDest, lpvSource, static_cast<size_t>(cbCopy));
    }
}

// allocate tests these flags against the GMEM_ constants, so the local flags must use the same
// bits.
HLOCAL LocalAlloc(UINT fuAlloc, UINT fuBytes) {
    return allocate(fuAlloc, fuBytes);
}
HLOCAL LocalReAlloc(HLOCAL hloc, UINT cb, UINT fuFlags) {
    return reallocate(hloc, cb, fuFlags);
}
HLOCAL LocalFree(HLOCAL hloc) {
    return release(hloc);
}
void* LocalLock(HLOCAL hloc) {
    return lock_block(hloc);
}
BOOL LocalUnlock(HLOCAL hloc) {
    return unlock_block(hloc);
}
UINT LocalSize(HLOCAL hloc) {
    return static_cast<UINT>(block_size(hloc));
}
HLOCAL LocalHandle(const void* pvMem) {
    return handle_of(pvMem);
}
