// WakePipe: how another thread wakes a presenter that waits in poll (host/internal.h).
#include "host/internal.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

bool WakePipe::open() {
    close();
    return ::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0;
}

void WakePipe::close() {
    for (int& fd : fds_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void WakePipe::wake() const {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(fds_[1], &byte, 1);
}

void WakePipe::drain() const {
    char bytes[64];
    while (::read(fds_[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace host
