#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane {

// Root writes to a read-only file all the same, through CAP_DAC_OVERRIDE;
// taking it out of this thread's effective set (and back) makes root meet
// the file's mode like anyone else.
class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_DAC_OVERRIDE / 32].effective &= ~(1U << (CAP_DAC_OVERRIDE % 32));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutDacOverride() {
        if (active_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

    // False when the mode binds only because we are not root, or cannot be made to.
    bool active() const { return active_; }

    // Whether a file's mode now decides who may write it.
    static bool modeBinds(const WithoutDacOverride& guard) {
        return ::geteuid() != 0 || guard.active();
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace corvane
