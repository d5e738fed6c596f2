// Data folders installed by the program, their snapshots, and waiting on a trace.
#include "hack_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace hack_test {

// Prepares data folders for the tests: one run of the program installs the folder, after which
// profiles can be edited, files compared and a trace polled. Profile edits need that installation
// first, since they rewrite a file under its WINDOWS folder. Edits, snapshots and polling all load
// whole files through the same reader, which gives "" for one that cannot be opened.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `dir` is declared before `data` and `trace`, so its path exists when they are built from it.
Installed::Installed()
    : data((dir.path / "data").string()), trace((dir.path / "trace.jsonl").string()) {
    // Headless with no events, the run ends at its first wait, after the installation.
    host_test::Run r = host_test::run(VANTLE_EXE, {"--headless", "--data", data, "--", "/s"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(win_ini().empty()) << "not installed";
}

void Installed::set(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) const {
    const std::string path = data + "/c/WINDOWS/" + file;
    std::string text = read(path);
    const std::string head = "[" + section + "]\r\n";
    size_t at = text.find(head);
    // A missing section is added at the end; `at` is then the text's size, so the loop below finds
    // nothing to remove.
    if (at == std::string::npos) {
        text += "\r\n" + head;
        at = text.size();
    } else {
        at += head.size();
    }
    // The key's line in that section goes; the new one takes its place.
    for (size_t line = at; line < text.size() && text[line] != '[';) {
        size_t end = text.find("\r\n", line);
        end = end == std::string::npos ? text.size() : end + 2;
        // The "=" is compared too, so key "Pass" leaves a "Password=" line alone.
        if (text.compare(line, key.size() + 1, key + "=") == 0) {
            text.erase(line, end - line);
            break;
        }
        line = end;
    }
    // `at` is still valid: the erased line began at or after it.
    text.insert(at, key + "=" + value + "\r\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Installed::protect() const {
    set("CONTROL.INI", "Screen Saver.Vantle", "PWProtected", "1");
    // Any stored value counts as a password set; no test here types one.
    set("CONTROL.INI", "ScreenSaver", "Password",
        "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
        "3Ht1Nn3jbtQ2Cj9QEbyMCcCONtJ7c1Yo2O7mAAn84Vs");
}

std::string Installed::win_ini() const {
    return read(data + "/c/WINDOWS/WIN.INI");
}

// Keys are relative to `folder`; one that cannot be opened gives an empty map.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() == ".lock")
            continue;
        files[std::filesystem::relative(it->path(), folder).string()] = read(it->path().string());
    }
    return files;
}

// The text is looked for before the time, so even a zero limit reads once.
bool wait_for(const std::string& path, const std::string& text, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (read(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace hack_test
