// CObList: a doubly linked list of CObject pointers with positions. The list does not
// own what it points to: RemoveAll and the destructor drop the pointers only; a derived
// list that owns its elements deletes them itself.
//
// A POSITION names one node of one list; it stays valid until that node is removed.
// Null is "no position" (past the end, or an empty list).
#pragma once

#include "classlib/object.h"

struct VantleListPosition; // opaque: a POSITION is really a node of the list
using POSITION = VantleListPosition*;

class CObList : public CObject {
    DECLARE_SERIAL(CObList)
public:
    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;
    ~CObList() override;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Head and tail; the list must not be empty.
    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;

    // Remove and return the head or tail; the list must not be empty.
    CObject* RemoveHead();
    CObject* RemoveTail();

    POSITION AddHead(CObject* newElement);
    POSITION AddTail(CObject* newElement);
    void AddHead(CObList* pNewList); // the other list's elements, in order
    void AddTail(CObList* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at rPosition; rPosition moves to the next (previous) one, or null.
    CObject*& GetNext(POSITION& rPosition);
    CObject* GetNext(POSITION& rPosition) const;
    CObject*& GetPrev(POSITION& rPosition);
    CObject* GetPrev(POSITION& rPosition) const;

    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;
    void SetAt(POSITION pos, CObject* newElement);
    void RemoveAt(POSITION position);

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, CObject* newElement);
    POSITION InsertAfter(POSITION position, CObject* newElement);

    // The first position holding searchValue, looking after startAfter (or from the
    // head when startAfter is null); null when there is none.
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const;
    // The position of the element at a zero-based index; null when nIndex is negative
    // or not below the count.
    POSITION FindIndex(int nIndex) const;

    // Archive form: WORD count, then each element as an object (CArchive::WriteObject).
    void Serialize(CArchive& ar) override;

private:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        CObject* data;
    };
    static CNode* Node(POSITION pos) { return reinterpret_cast<CNode*>(pos); }
    static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    // The node FindIndex found last and its index, so that a walk over neighbouring
    // indices (a page of a long list) costs steps, not the list's length; dropped on
    // every insertion and removal.
    mutable CNode* m_pFinger = nullptr;
    mutable int m_nFinger = 0;
};
