// CObject, CRuntimeClass and the registry of serialisable classes.
#include "classlib/object.h"

#include <cstring>

#include "classlib/archive.h"

namespace {

// Head of the chain of registered classes. A function-local static so that registrars
// in any translation unit may run first.
CRuntimeClass*& registry_head() {
    static CRuntimeClass* head = nullptr;
    return head;
}

// Longest class name an archive may carry.
constexpr UINT kMaxClassNameLength = 64;

} // namespace

CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int>(sizeof(CObject)), kNoSchema, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != kNoSchema;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBaseClass) {
            return TRUE;
        }
    }
    return FALSE;
}

void CRuntimeClass::Store(CArchive& ar) const {
    const WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    if (nLen >= kMaxClassNameLength) {
        return nullptr;
    }
    char name[kMaxClassNameLength + 1] = {};
    if (ar.Read(name, nLen) != nLen) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    name[nLen] = '\0';
    // A name holding a zero byte is not the name of any class.
    if (std::strlen(name) != nLen) {
        return nullptr;
    }
    return FromName(name);
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
    for (CRuntimeClass* p = registry_head(); p != nullptr; p = p->m_pNextClass) {
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) {
            return p;
        }
    }
    return nullptr;
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(CRuntimeClass* pNewClass) {
    for (CRuntimeClass* p = registry_head(); p != nullptr; p = p->m_pNextClass) {
        if (p == pNewClass) {
            return;
        }
    }
    pNewClass->m_pNextClass = registry_head();
    registry_head() = pNewClass;
}
