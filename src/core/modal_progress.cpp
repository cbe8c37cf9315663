// Forwards progress and cancel questions to the interface root's dialog, when one is bound.
#include "core/modal_progress.h"

#include <atomic>

namespace {

// Holds only the address of the caller's table, atomically, so worker threads can report while
// another thread binds or unbinds it.
std::atomic<const ModalProgressHooks*> g_hooks{nullptr};

} // namespace

void BindModalProgress(const ModalProgressHooks* hooks)
{
    g_hooks.store(hooks);
}

void ModalSetProgressRange(int32_t total, int32_t current, bool reset)
{
    // Loaded once into a local, so the null test and the call use the same table even if it is
    // rebound in between.
    const ModalProgressHooks* hooks = g_hooks.load();
    // A bound table may still leave single hooks null, so the member is tested too.
    if (hooks && hooks->setProgressRange)
        hooks->setProgressRange(total, current, reset);
}

void ModalSetProgress(int32_t value, bool add)
{
    const ModalProgressHooks* hooks = g_hooks.load();
    if (hooks && hooks->setProgress)
        hooks->setProgress(value, add);
}

bool ModalCancelRequested()
{
    const ModalProgressHooks* hooks = g_hooks.load();
    return hooks && hooks->cancelRequested && hooks->cancelRequested();
}

bool ModalProgressShown()
{
    const ModalProgressHooks* hooks = g_hooks.load();
    return hooks && hooks->progressShown && hooks->progressShown();
}

bool ModalShowMessage(const char* title, const char* text, uint32_t flags)
{
    const ModalProgressHooks* hooks = g_hooks.load();
    if (!hooks || !hooks->showMessage)
        return false;
    hooks->showMessage(title, text, flags);
    return true;
}
