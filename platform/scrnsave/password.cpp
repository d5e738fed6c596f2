// The shared screen-saver password: stored as an argon2id hash (libsodium, the
// interactive limits) of the password in upper case, so that the comparison ignores case
// as the saver's users expect. The clear text only lives in caller buffers, which the
// dialog procedures wipe.
#include <sodium.h>

#include <cstring>
#include <string>

#include <scrnsave.h>

namespace scrnsave {
namespace {

// A hash string from crypto_pwhash_str, terminator included.
constexpr int kStoredLength = crypto_pwhash_STRBYTES;

// The section, key and file of the stored value; the program fills the library's buffers
// at start-up, and these are their standard texts for a call that comes before.
LPCSTR section() {
    return szScreenSaver[0] ? szScreenSaver : "ScreenSaver";
}
LPCSTR key() {
    return szPassword[0] ? szPassword : "Password";
}
LPCSTR file() {
    return szIniFile[0] ? szIniFile : "control.ini";
}

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The case-folded form of a typed password (cp1252 upper case), at most 20 characters.
std::string folded(const char* typed) {
    char buffer[MAXPASSWORDLEN + 1] = {};
    lstrcpyn(buffer, typed ? typed : "", sizeof buffer);
    AnsiUpper(buffer);
    std::string s(buffer);
    sodium_memzero(buffer, sizeof buffer);
    return s;
}

bool g_store_failed = false;

// Writes the value and sends it to the disk now: a password that the dialog reports as
// set is in the file, never only in the profile cache.
bool write_stored(LPCSTR value) {
    const bool ok = WritePrivateProfileString(section(), key(), value, file()) != 0 &&
                    WritePrivateProfileString(nullptr, nullptr, nullptr, file()) != 0;
    g_store_failed = !ok;
    return ok;
}

std::string stored() {
    char buffer[kStoredLength] = {};
    GetPrivateProfileString(section(), key(), "", buffer, sizeof buffer, file());
    return buffer;
}

} // namespace

bool password_is_set() {
    return !stored().empty();
}

bool password_matches(const char* typed) {
    const std::string hash = stored();
    if (hash.empty())
        return typed == nullptr || typed[0] == '\0';
    if (!sodium_ready())
        return false;
    // Only a hash of the parameters written below is checked: a damaged or foreign value
    // (an absurd cost would run the check for hours) matches no password.
    if (crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    std::string clear = folded(typed);
    const bool ok = crypto_pwhash_str_verify(hash.c_str(), clear.data(), clear.size()) == 0;
    sodium_memzero(clear.data(), clear.size());
    return ok;
}

bool store_password(const char* password) {
    if (!password || password[0] == '\0')
        return write_stored("");
    if (!sodium_ready()) {
        g_store_failed = true;
        return false;
    }
    std::string clear = folded(password);
    char hash[kStoredLength] = {};
    const int rc = crypto_pwhash_argon2id_str(hash, clear.data(), clear.size(),
                                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(clear.data(), clear.size());
    if (rc != 0) {
        g_store_failed = true;
        return false;
    }
    const bool ok = write_stored(hash);
    sodium_memzero(hash, sizeof hash);
    return ok;
}

bool password_store_failed() {
    return g_store_failed;
}

} // namespace scrnsave
