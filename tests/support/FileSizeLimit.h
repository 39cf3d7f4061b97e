#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process may grow past a size: a write that would pass it
// stops there (part of it written) and the next one fails, as on a full disk. Needs no
// privilege, unlike a small mounted file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Passing the limit would otherwise end the process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};
