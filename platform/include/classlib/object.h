// The root of the class library: CObject with run-time class information, dynamic
// creation and archive serialisation.
//
// Every class that wants run-time type queries declares DECLARE_DYNAMIC(Class) in its
// body and IMPLEMENT_DYNAMIC(Class, Base) in one .cpp file. DECLARE_DYNCREATE /
// IMPLEMENT_DYNCREATE add a default-constructing factory; DECLARE_SERIAL /
// IMPLEMENT_SERIAL(Class, Base, wSchema) add a factory, a schema number and an entry in
// the registry that CArchive::ReadObject uses to turn a stored class name back into a
// class. RUNTIME_CLASS(Class) names the class's descriptor.
//
//     class CMovie : public CObject {
//         DECLARE_SERIAL(CMovie)
//     public:
//         void Serialize(CArchive& ar) override;
//     };
//     IMPLEMENT_SERIAL(CMovie, CObject, 0)   // in movie.cpp
#pragma once

#include "win/types.h"

class CArchive;
class CObject;

// The schema value of a class that cannot be serialised (DYNAMIC and DYNCREATE classes).
constexpr UINT kNoSchema = 0xFFFF;

// Describes one class: its name, size, schema, factory and base class. Descriptors are
// static, constant-initialised objects; serialisable ones are also linked into the
// registry (see CRuntimeClassRegistrar) so that a stored class name can be resolved.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                  // kNoSchema when the class is not serialisable
    CObject* (*m_pfnCreateObject)(); // null when the class cannot be created dynamically
    CRuntimeClass* m_pBaseClass;     // null only for CObject
    CRuntimeClass* m_pNextClass;     // registry chain, set by CRuntimeClassRegistrar

    // A new object of the class, or null when the class has no factory.
    CObject* CreateObject() const;
    // True when this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Archive form of a class description: WORD schema, WORD name length, the name
    // bytes without a terminator.
    void Store(CArchive& ar) const;
    // Reads a description written by Store. Returns the registered class of that exact
    // name (case included) and the stored schema in *pwSchemaNum, or null when the
    // name is 64 bytes or longer or no serialisable class has that name.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);

    // The registered serialisable class with exactly this name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Links a serialisable class into the registry at static-initialisation time.
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(CRuntimeClass* pNewClass);
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    // Stores into or loads from the archive (ar.IsStoring() says which). CObject's own
    // version does nothing.
    virtual void Serialize(CArchive& ar);

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                 \
    DECLARE_DYNCREATE(class_name)                                                                  \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Internal building block of the IMPLEMENT_ macros.
#define VANTLE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                \
    CRuntimeClass class_name::class##class_name = {                                                \
        #class_name, static_cast<int>(sizeof(class_name)), (wSchema),                              \
        (pfnNew),    RUNTIME_CLASS(base_class_name),       nullptr};                               \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                           \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    VANTLE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, kNoSchema, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    VANTLE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, kNoSchema, class_name::CreateObject)

// Requires "classlib/archive.h" where it is used.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    VANTLE_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)  \
    static const CRuntimeClassRegistrar vantleRegister##class_name(RUNTIME_CLASS(class_name));     \
    CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                         \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                  \
        return ar;                                                                                 \
    }
