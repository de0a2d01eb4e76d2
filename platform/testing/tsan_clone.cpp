// Linked into every program of a ThreadSanitizer build (see CMakeLists.txt).
//
// Qt starts a child process with clone(CLONE_VM | CLONE_VFORK): the child runs
// in the parent's memory until it calls exec. The sanitizer runtime of our
// toolchain intercepts clone and undoes its fork bookkeeping in the child and
// again in the parent; with CLONE_VM both undo the same counter, which leaves
// the parent thread's count of ignored interceptors at -1. From then on every
// lock, thread start and join of that thread goes unseen, and each later
// hand-over between it and a worker is reported as a race (the first QProcess a
// test started made the window thread of every reception test "race" its own
// worker under a held mutex).
//
// This definition comes before the runtime's in the program's symbol lookup. A
// clone sharing the memory until exec goes straight to the C library, as it did before the
// runtime intercepted clone: the parent waits while the child runs to exec, and
// the child's calls balance their own bookkeeping. Any other clone still goes
// through the runtime.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using Clone = int (*)(int (*)(void*), void*, int, void*, ...);

Clone cLibraryClone() {
    static const Clone clone = [] {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        return libc ? reinterpret_cast<Clone>(dlsym(libc, "clone")) : nullptr;
    }();
    return clone;
}

Clone interceptedClone() {
    static const Clone clone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return clone;
}

} // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    Clone target =
        (flags & kVfork) == kVfork && cLibraryClone() ? cLibraryClone() : interceptedClone();
    return target(fn, stack, flags, arg, parentTid, tls, childTid);
}
