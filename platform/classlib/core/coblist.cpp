// CObList: doubly linked list of CObject pointers.
#include "classlib/coblist.h"

#include <cassert>
#include <cstdlib>

#include "classlib/archive.h"

// Keeps an ordered list of object pointers in linked nodes, with a POSITION standing for a node.
// Single additions end in InsertBefore or InsertAfter and single removals in RemoveAt, which keep
// head, tail, count and the lookup cache in step. The list owns its nodes but not the objects, so
// removing an element or destroying the list deletes no CObject. A POSITION stays usable until its
// node is removed.
IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::~CObList() {
    RemoveAll();
}

// The list must not be empty. The returned reference lets the caller replace the stored pointer in
// place.
CObject*& CObList::GetHead() {
    assert(m_pNodeHead != nullptr);
    return m_pNodeHead->data;
}

CObject* CObList::GetHead() const {
    assert(m_pNodeHead != nullptr);
    return m_pNodeHead->data;
}

CObject*& CObList::GetTail() {
    assert(m_pNodeTail != nullptr);
    return m_pNodeTail->data;
}

CObject* CObList::GetTail() const {
    assert(m_pNodeTail != nullptr);
    return m_pNodeTail->data;
}

CObject* CObList::RemoveHead() {
    assert(m_pNodeHead != nullptr);
    // Fetched first, because RemoveAt deletes the node.
    CObject* data = m_pNodeHead->data;
    RemoveAt(Pos(m_pNodeHead));
    return data;
}

CObject* CObList::RemoveTail() {
    assert(m_pNodeTail != nullptr);
    CObject* data = m_pNodeTail->data;
    RemoveAt(Pos(m_pNodeTail));
    return data;
}

// A null position stands for the head in InsertBefore and for the tail in InsertAfter, so both
// work on an empty list too.
POSITION CObList::AddHead(CObject* newElement) {
    return InsertBefore(nullptr, newElement);
}

POSITION CObList::AddTail(CObject* newElement) {
    return InsertAfter(nullptr, newElement);
}

void CObList::AddHead(CObList* pNewList) {
    // Walk backwards so the other list's order is kept at our head.
    for (POSITION pos = pNewList->GetTailPosition(); pos != nullptr;) {
        AddHead(pNewList->GetPrev(pos));
    }
}

// Copies pointers only: pNewList keeps its nodes, and both lists then refer to the same objects.
void CObList::AddTail(CObList* pNewList) {
    for (POSITION pos = pNewList->GetHeadPosition(); pos != nullptr;) {
        AddTail(pNewList->GetNext(pos));
    }
}

void CObList::RemoveAll() {
    CNode* node = m_pNodeHead;
    while (node != nullptr) {
        CNode* next = node->pNext;
        delete node;
        node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
    m_pFinger = nullptr;
}

POSITION CObList::GetHeadPosition() const {
    return Pos(m_pNodeHead);
}

POSITION CObList::GetTailPosition() const {
    return Pos(m_pNodeTail);
}

// Returns the current element and moves rPosition on, to null after the last one. A caller that
// kept the old position may remove that node and carry on from the new one.
CObject*& CObList::GetNext(POSITION& rPosition) {
    CNode* node = Node(rPosition);
    assert(node != nullptr);
    rPosition = Pos(node->pNext);
    return node->data;
}

CObject* CObList::GetNext(POSITION& rPosition) const {
    CNode* node = Node(rPosition);
    assert(node != nullptr);
    rPosition = Pos(node->pNext);
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& rPosition) {
    CNode* node = Node(rPosition);
    assert(node != nullptr);
    rPosition = Pos(node->pPrev);
    return node->data;
}

CObject* CObList::GetPrev(POSITION& rPosition) const {
    CNode* node = Node(rPosition);
    assert(node != nullptr);
    rPosition = Pos(node->pPrev);
    return node->data;
}

CObject*& CObList::GetAt(POSITION position) {
    assert(position != nullptr);
    return Node(position)->data;
}

CObject* CObList::GetAt(POSITION position) const {
    assert(position != nullptr);
    return Node(position)->data;
}

void CObList::SetAt(POSITION pos, CObject* newElement) {
    assert(pos != nullptr);
    Node(pos)->data = newElement;
}

// On each side the neighbour's link skips the node, or the head or tail pointer does where there
// is no neighbour. Removing a lone element thus leaves both ends null.
void CObList::RemoveAt(POSITION position) {
    CNode* node = Node(position);
    assert(node != nullptr);
    (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
    (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
    delete node;
    --m_nCount;
    // Later elements shift down by one index, and the cached node may be the one just deleted.
    m_pFinger = nullptr;
}

POSITION CObList::InsertBefore(POSITION position, CObject* newElement) {
    CNode* before = position ? Node(position) : m_pNodeHead;
    CNode* node = new CNode{before, before ? before->pPrev : nullptr, newElement};
    if (before == nullptr) { // empty list
        m_pNodeHead = m_pNodeTail = node;
    } else {
        (before->pPrev ? before->pPrev->pNext : m_pNodeHead) = node;
        // Must follow the line above, which needs the old pPrev to find the link to redirect.
        before->pPrev = node;
    }
    ++m_nCount;
    m_pFinger = nullptr;
    return Pos(node);
}

POSITION CObList::InsertAfter(POSITION position, CObject* newElement) {
    CNode* after = position ? Node(position) : m_pNodeTail;
    CNode* node = new CNode{after ? after->pNext : nullptr, after, newElement};
    if (after == nullptr) { // empty list
        m_pNodeHead = m_pNodeTail = node;
    } else {
        (after->pNext ? after->pNext->pPrev : m_pNodeTail) = node;
        after->pNext = node;
    }
    ++m_nCount;
    m_pFinger = nullptr;
    return Pos(node);
}

// Compares pointers, not contents. The search starts behind startAfter, so passing the previous
// result finds the next match.
POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const {
    CNode* node = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
    for (; node != nullptr; node = node->pNext) {
        if (node->data == searchValue) {
            return Pos(node);
        }
    }
    return nullptr;
}

POSITION CObList::FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) {
        return nullptr;
    }
    // Walk from whichever of the head, the tail and the last found node is nearest.
    CNode* node = m_pNodeHead;
    int at = 0;
    // With 10 elements and index 7 the tail is 2 steps away and the head 7, so the walk starts at
    // the tail with at = 9.
    if (m_nCount - 1 - nIndex < nIndex) {
        node = m_pNodeTail;
        at = m_nCount - 1;
    }
    // A cached node at index 6 would then win with 1 step, which keeps lookups with rising indexes
    // short.
    if (m_pFinger != nullptr && std::abs(m_nFinger - nIndex) < std::abs(at - nIndex)) {
        node = m_pFinger;
        at = m_nFinger;
    }
    for (; at < nIndex; ++at) {
        node = node->pNext;
    }
    for (; at > nIndex; --at) {
        node = node->pPrev;
    }
    // Remembered although the method is const, so even a lookup changes the list's internal state.
    m_pFinger = node;
    m_nFinger = nIndex;
    return Pos(node);
}

void CObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_nCount);
        for (CNode* node = m_pNodeHead; node != nullptr; node = node->pNext) {
            ar << node->data;
        }
    } else {
        // Loading appends, so elements already in the list stay in front. If a read throws, those
        // added so far remain.
        WORD nCount = 0;
        ar >> nCount;
        while (nCount-- > 0) {
            CObject* pOb = nullptr;
            ar >> pOb;
            AddTail(pOb);
        }
    }
}
