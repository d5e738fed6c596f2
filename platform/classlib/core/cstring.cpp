// CString over std::string, with the Windows character set's case rules.
#include "classlib/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win/kernel.h"

namespace {

// The longest text a CString holds: lengths are 16-bit signed.
constexpr size_t kMaxLength = 0x7FFF;

// The module LoadString takes its text from, one setting shared by the whole program.
HINSTANCE g_hInstResource = 0;

// Letters from 0xE0 to 0xFE lie 0x20 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is the
// division sign and has no case. The few letters in the 0x80 to 0x9F range lie elsewhere and are
// mapped singly. Sharp s, 0xDF, stays as it is.
unsigned char upper_cp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    switch (c) {
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
        return static_cast<unsigned char>(c - 0x10);
    case 0xFF: // y diaeresis
        return 0x9F;
    default:
        return c;
    }
}

// Mirrors upper_cp1252 pair by pair, leaving out the multiplication sign 0xD7. A letter added to
// one table belongs in the other as well.
unsigned char lower_cp1252(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c + 0x20);
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

// Enforces the length limit by silently dropping the tail; the caller gets no sign that text was
// lost.
std::string clamp(std::string s) {
    if (s.size() > kMaxLength) {
        s.resize(kMaxLength);
    }
    return s;
}

} // namespace

CString::CString(LPCSTR lpsz) {
    if (lpsz != nullptr) {
        m_str = clamp(lpsz);
    }
}

// Takes nLength bytes as they are, zero bytes included, so lpch must have that many readable. A
// null pointer or a length of zero or less gives an empty string.
CString::CString(LPCSTR lpch, int nLength) {
    if (lpch != nullptr && nLength > 0) {
        m_str.assign(lpch, std::min<size_t>(static_cast<size_t>(nLength), kMaxLength));
    }
}

CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0) {
        m_str.assign(std::min<size_t>(static_cast<size_t>(nRepeat), kMaxLength), ch);
    }
}

// An index outside the text yields a zero byte, and SetAt ignores one, so neither throws. A zero
// byte stored in the text gives the same result.
char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) {
        return '\0';
    }
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
    if (nIndex >= 0 && nIndex < GetLength()) {
        m_str[static_cast<size_t>(nIndex)] = ch;
    }
}

CString& CString::operator=(LPCSTR lpsz) {
    // clamp makes its own copy before m_str changes, so lpsz may point into this very string.
    m_str = lpsz ? clamp(lpsz) : std::string();
    return *this;
}

CString& CString::operator=(char ch) {
    m_str.assign(1, ch);
    return *this;
}

// The sum is built as a separate string, which makes appending a string to itself work. Adding 10
// characters to 32,760 keeps 7 of them.
CString& CString::operator+=(const CString& s) {
    m_str = clamp(m_str + s.m_str);
    return *this;
}

CString& CString::operator+=(LPCSTR lpsz) {
    if (lpsz != nullptr) {
        m_str = clamp(m_str + lpsz);
    }
    return *this;
}

// On a full string the character is dropped.
CString& CString::operator+=(char ch) {
    if (m_str.size() < kMaxLength) {
        m_str.push_back(ch);
    }
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCSTR b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char ch) {
    CString r(a);
    r += ch;
    return r;
}

// Case-sensitive, by byte value. It stops at the first zero byte, so text behind an embedded one
// does not count, and the comparison operators below inherit this.
int CString::Compare(LPCSTR lpsz) const {
    return std::strcmp(m_str.c_str(), lpsz ? lpsz : "");
}

// Both sides are folded to lower case, which also sets the order: an underscore, 0x5F, sorts
// before letters of either case. The bytes are read as unsigned so that accented letters sort
// after ASCII.
int CString::CompareNoCase(LPCSTR lpsz) const {
    const auto* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const auto* b = reinterpret_cast<const unsigned char*>(lpsz ? lpsz : "");
    for (;; ++a, ++b) {
        const unsigned char ca = lower_cp1252(*a);
        const unsigned char cb = lower_cp1252(*b);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        // Tested only after the two bytes proved equal, so here both strings end together.
        if (ca == 0) {
            return 0;
        }
    }
}

CString CString::Left(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.c_str(), nCount);
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    nFirst = std::clamp(nFirst, 0, GetLength());
    // Limited by what remains behind nFirst, with no sum of the two arguments that could overflow.
    // For a 5-character text, Mid(3, 10) gives the last 2.
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_str.c_str() + nFirst, nCount);
}

CString CString::Right(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.c_str() + (GetLength() - nCount), nCount);
}

int CString::Find(char ch) const {
    const size_t i = m_str.find(ch);
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(LPCSTR lpszSub) const {
    const size_t i = m_str.find(lpszSub ? lpszSub : "");
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(char ch) const {
    const size_t i = m_str.rfind(ch);
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

void CString::MakeUpper() {
    for (char& c : m_str) {
        c = static_cast<char>(upper_cp1252(static_cast<unsigned char>(c)));
    }
}

void CString::MakeLower() {
    for (char& c : m_str) {
        c = static_cast<char>(lower_cp1252(static_cast<unsigned char>(c)));
    }
}

// Makes the text at least nMinBufLength long, padded with zero bytes, and lends out its storage.
// Until ReleaseBuffer is called the padding counts as text; the pointer is good only until the
// string next changes.
LPSTR CString::GetBuffer(int nMinBufLength) {
    const size_t want =
        std::min<size_t>(static_cast<size_t>(std::max(nMinBufLength, 0)), kMaxLength);
    if (m_str.size() < want) {
        m_str.resize(want, '\0');
    }
    return m_str.data();
}

// A negative length cuts at the first zero byte. Other values can only shorten the text, since
// they are capped at its present size.
void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0) {
        m_str.resize(std::strlen(m_str.c_str()));
    } else {
        m_str.resize(std::min(static_cast<size_t>(nNewLength), m_str.size()));
    }
}

// The buffer limits the text to 255 characters and a terminator. When nothing is loaded the string
// becomes empty and the result is FALSE.
BOOL CString::LoadString(UINT nID) {
    char buffer[256];
    const INT n = ::LoadString(AfxGetResourceHandle(), nID, buffer, sizeof buffer);
    m_str.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0;
}

// Formats twice, first to measure and then to write. The string changes only after the second
// pass, so an argument may point at its present text.
void CString::Format(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, lpszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
    } else {
        // One byte extra for the terminator that vsnprintf writes, cut off again below.
        std::string out(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), lpszFormat, args);
        out.resize(static_cast<size_t>(n));
        m_str = clamp(std::move(out));
    }
    va_end(args);
}

bool operator==(const CString& a, const CString& b) {
    return a.Compare(b) == 0;
}
bool operator==(const CString& a, LPCSTR b) {
    return a.Compare(b) == 0;
}
bool operator==(LPCSTR a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return a.Compare(b) != 0;
}
bool operator!=(const CString& a, LPCSTR b) {
    return a.Compare(b) != 0;
}
bool operator!=(LPCSTR a, const CString& b) {
    return b.Compare(a) != 0;
}
bool operator<(const CString& a, const CString& b) {
    return a.Compare(b) < 0;
}
bool operator<(const CString& a, LPCSTR b) {
    return a.Compare(b) < 0;
}
// Compare needs the CString on the left, so the operands swap and the test turns round: a < b is
// asked as b > a.
bool operator<(LPCSTR a, const CString& b) {
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b) {
    return a.Compare(b) > 0;
}
bool operator<=(const CString& a, const CString& b) {
    return a.Compare(b) <= 0;
}
bool operator>=(const CString& a, const CString& b) {
    return a.Compare(b) >= 0;
}

HINSTANCE AfxGetResourceHandle() {
    return g_hInstResource;
}
void AfxSetResourceHandle(HINSTANCE hInstResource) {
    g_hInstResource = hInstResource;
}
