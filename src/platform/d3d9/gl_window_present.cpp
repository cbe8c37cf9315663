// GLWindowPresenter: the window system's ways of showing a frame, found through SDL's GL loader.
#include "platform/d3d9/gl_window_present.h"

#include <SDL.h>

#include <cstring>

#include "platform/log/debug_log.h"

namespace {

// The few window-system values used here, with their documented numbers.
constexpr int kGlxScreen = 0x800C;
constexpr int kEglDraw = 0x3059;
constexpr int kEglSwapBehavior = 0x3093;
constexpr int kEglBufferPreserved = 0x3094;

using GlxGetCurrentDisplay = void* (*)();
using GlxGetCurrentDrawable = unsigned long (*)();
using GlxGetCurrentContext = void* (*)();
using GlxQueryContext = int (*)(void* display, void* context, int attribute, int* value);
using GlxQueryExtensionsString = const char* (*)(void* display, int screen);
using EglGetCurrentDisplay = void* (*)();
using EglGetCurrentSurface = void* (*)(int which);
using EglSurfaceAttrib = unsigned (*)(void* display, void* surface, int attribute, int value);
using EglQuerySurface = unsigned (*)(void* display, void* surface, int attribute, int* value);

template <class Function> Function Find(const char* name)
{
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

// Matches whole names in a space-separated list: a hit counts only between a space or the list's
// start and a space or its end, so a longer name that contains this one does not pass. A null list
// gives false.
bool HasExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// SDL's X11 driver makes desktop GL contexts through GLX unless told to use EGL; its other drivers use EGL.
bool ContextIsGlx()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0 && !SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE);
}

} // namespace

// Starts from whole swaps and raises kind_ only after the last check has passed, so every early
// return leaves a presenter that still works. The display and drawable are taken from the current
// context, so a change of window or context needs another call.
void GLWindowPresenter::Bind(SDL_Window* window)
{
    window_ = window;
    kind_ = Kind::Swap;
    holdsLastFrame_ = false;
    if (ContextIsGlx()) {
        auto getDisplay = Find<GlxGetCurrentDisplay>("glXGetCurrentDisplay");
        auto getDrawable = Find<GlxGetCurrentDrawable>("glXGetCurrentDrawable");
        auto getContext = Find<GlxGetCurrentContext>("glXGetCurrentContext");
        auto queryContext = Find<GlxQueryContext>("glXQueryContext");
        auto extensions = Find<GlxQueryExtensionsString>("glXQueryExtensionsString");
        copySubBuffer_ = Find<CopySubBufferFunction>("glXCopySubBufferMESA");
        // A found address does not prove support, since GLX may return one for a function the
        // driver lacks; the extension list below decides.
        if (!getDisplay || !getDrawable || !getContext || !queryContext || !extensions || !copySubBuffer_)
            return;
        display_ = getDisplay();
        drawable_ = getDrawable();
        void* context = getContext();
        int screen = 0;
        // glXQueryContext returns 0 on success. The screen number it yields is needed to ask for
        // the extension list.
        if (!display_ || !drawable_ || !context || queryContext(display_, context, kGlxScreen, &screen) != 0)
            return;
        if (HasExtension(extensions(display_, screen), "GLX_MESA_copy_sub_buffer"))
            kind_ = Kind::CopySubBuffer;
    } else {
        auto getDisplay = Find<EglGetCurrentDisplay>("eglGetCurrentDisplay");
        auto getSurface = Find<EglGetCurrentSurface>("eglGetCurrentSurface");
        auto setAttribute = Find<EglSurfaceAttrib>("eglSurfaceAttrib");
        auto query = Find<EglQuerySurface>("eglQuerySurface");
        if (!getDisplay || !getSurface || !setAttribute || !query)
            return;
        void* display = getDisplay();
        void* surface = getSurface(kEglDraw);
        int behaviour = 0;
        // Not every surface can keep its buffer; one that refuses says so in the query.
        if (display && surface && setAttribute(display, surface, kEglSwapBehavior, kEglBufferPreserved) &&
            query(display, surface, kEglSwapBehavior, &behaviour) && behaviour == kEglBufferPreserved)
            kind_ = Kind::PreservedSwap;
    }
    if (kind_ != Kind::Swap)
        DebugLog("Frames that change part of the window show only that part\n");
}

// A real swap leaves the buffer undefined unless it is preserved, so even with CopySubBuffer the
// next frame must be drawn in full before ShowPart can show it.
void GLWindowPresenter::ShowWhole()
{
    SDL_GL_SwapWindow(window_);
    holdsLastFrame_ = kind_ == Kind::PreservedSwap;
}

// Only CopySubBuffer uses the rectangle. The other kinds swap the whole buffer, which is why it
// must be complete outside the changed part too.
void GLWindowPresenter::ShowPart(int x, int y, int width, int height)
{
    if (kind_ == Kind::CopySubBuffer)
        copySubBuffer_(display_, drawable_, x, y, width, height);
    else
        SDL_GL_SwapWindow(window_);
    // Unlike after ShowWhole, CopySubBuffer counts here as well: the copy leaves the buffer
    // intact, so the next frame may draw only its changes.
    holdsLastFrame_ = kind_ != Kind::Swap;
}
