// CString: a growable string of Windows (cp1252) bytes, always terminated, with the
// classic operations. Lengths and indices are 16-bit like the rest of the program's
// integers; a string never grows beyond 32,767 bytes of text.
#pragma once

#include <string>

#include "win/types.h"

class CString {
public:
    CString() = default;
    CString(const CString& s) = default;
    CString(CString&& s) noexcept = default;
    CString(LPCSTR lpsz);              // null gives an empty string
    CString(LPCSTR lpch, int nLength); // the first nLength bytes
    CString(char ch, int nRepeat = 1);
    ~CString() = default;

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    operator LPCSTR() const { return m_str.c_str(); }

    char GetAt(int nIndex) const; // nIndex must be below GetLength()
    char operator[](int nIndex) const { return GetAt(nIndex); }
    char operator[](size_t nIndex) const { return GetAt(static_cast<int>(nIndex)); }
    void SetAt(int nIndex, char ch);

    CString& operator=(const CString& s) = default;
    CString& operator=(CString&& s) noexcept = default;
    CString& operator=(LPCSTR lpsz);
    CString& operator=(char ch);

    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR lpsz);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char ch);

    // Byte-wise comparison (strcmp), and the case-insensitive form of the Windows
    // character set.
    int Compare(LPCSTR lpsz) const;
    int CompareNoCase(LPCSTR lpsz) const;

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Index of the first occurrence, or -1.
    int Find(char ch) const;
    int Find(LPCSTR lpszSub) const;
    int ReverseFind(char ch) const;

    // Upper / lower case of the Windows character set (accented letters included).
    void MakeUpper();
    void MakeLower();

    // A writable buffer of at least nMinBufLength bytes plus the terminator, holding the
    // current text. After writing into it, ReleaseBuffer(nNewLength) sets the length;
    // -1 takes the length up to the first zero byte.
    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    // Loads string resource nID of the resource module (see AfxGetResourceHandle).
    // Returns FALSE and leaves the string empty when there is no such string.
    BOOL LoadString(UINT nID);

    // printf-style formatting into this string.
    void Format(LPCSTR lpszFormat, ...);

private:
    std::string m_str;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

// The module whose resources CString::LoadString and the class library read. The
// application object sets it at start-up; it is 0 until then.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
