/*
 * Starts programs with fork and execv and collects them with waitpid, or runs a shell command
 * through popen and gathers its output. Once stop or wait_exit has reaped the child, exited_ keeps
 * the destructor and later stops from signalling a pid that the system may have given to another
 * process.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vtest {

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

Child::Child(const std::vector<std::string>& argv, const Options& options) {
    pid_ = fork();
    if (pid_ == 0) {
        if (!options.stdout_file.empty()) {
            int fd = ::open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
        }
        if (!options.stderr_file.empty()) {
            int fd = ::open(options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
        }
        for (const std::string& name : options.unset_env)
            unsetenv(name.c_str());
        // The pointers refer to argv's own strings, and execv needs the closing null. It does no
        // PATH search, so the first entry has to be a path.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached when execv fails; _exit skips the exit handlers and the buffered output copied
        // from the test process.
        _exit(127);
    }
}

Child::~Child() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::stop(int signal) {
    if (pid_ > 0 && !exited_) {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
    }
}

int Child::wait_exit(std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until;) {
        int status = 0;
        // WNOHANG makes this a poll, repeated about every 20 ms. On a timeout exited_ stays false,
        // so the destructor still kills the program.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace vtest
