/* Prints the stored form of a screen-saver password, as the program stores it: the
 * argon2id hash (libsodium, interactive limits) of the password in upper case. */
#include <ctype.h>
#include <sodium.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    char clear[64] = {0};
    char hash[crypto_pwhash_STRBYTES];
    if (argc != 2 || strlen(argv[1]) >= sizeof clear || sodium_init() < 0)
        return 2;
    for (size_t i = 0; argv[1][i]; ++i)
        clear[i] = (char)toupper((unsigned char)argv[1][i]);
    if (crypto_pwhash_str(hash, clear, strlen(clear), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return 1;
    puts(hash);
    return 0;
}
