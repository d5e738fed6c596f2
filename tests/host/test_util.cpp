/*
 * Runs programs for the tests and reads back what they leave behind. A run sends the child's two
 * output streams to files in its own temporary folder, polls until the child ends or its time is
 * up, then reads the files before the folder goes. The other helpers make scratch files, decode
 * PNG files to pixels and split text into lines.
 */
#include "test_util.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <png.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace host_test {

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

Run run(const std::string& program, const std::vector<std::string>& args, int limit_ms) {
    TempDir dir;
    std::string out = (dir.path / "out").string(), err = (dir.path / "err").string();
    // With files instead of pipes, the child cannot block on a full pipe while the parent only
    // polls.
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    Run r;
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Collects the killed child, so `status` reports a signal and the result becomes -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, hence the writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "host_test_XXXXXX").string();
    path = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string TempDir::file(const std::string& name, const std::string& content) const {
    std::string p = (path / name).string();
    // Empty content creates no file and just yields the path.
    if (!content.empty())
        std::ofstream(p, std::ios::binary) << content;
    return p;
}

bool read_png(const std::string& path, Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // On a little-endian machine, B, G, R, A bytes read as 0xAARRGGBB; the mask below clears the
    // alpha.
    image.format = PNG_FORMAT_BGRA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.resize(static_cast<size_t>(image.width) * image.height);
    bool ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr);
    for (uint32_t& p : out->pixels)
        p &= 0xFFFFFF;
    return ok;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace host_test
